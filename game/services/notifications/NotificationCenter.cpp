/*
 * Keeps the reminder table in memory for lookup by ID. The first instance to wake becomes the
 * global one, survives scene changes, loads the table resource and finds its child manager. Load
 * can be called again later and replaces everything.
 */
#include "services/notifications/NotificationCenter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "services/notifications/AndroidNotificationManager.h"

ENGINE_REGISTER_COMPONENT(NotificationCenter)

namespace {
// Prints hours without trailing zeros: to_string gives 1.500000, which becomes 1.5, while
// 24.000000 is cut to "24." and then loses the point.
std::string HoursText(float hours) {
    std::string s = std::to_string(hours);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

void NotificationCenter::Awake() {
    if (Instance && Instance != this) {
        // The duplicate's whole game object goes, and the return keeps it from replacing Instance
        // or loading the table.
        engine::World::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::World::DontDestroyOnLoad(gameObject());
    engine::log::Info("[Notification center] Load notification database");
    auto csv = engine::Resources::LoadText(kTableResource);
    if (!csv) engine::log::Error(std::string("[Notification center] No resource \"") + kTableResource + "\"");
    // A missing resource is loaded as empty text, which gives an empty table and no further
    // errors.
    Load(csv.value_or(""));
    Android = GetComponentInChildren<AndroidNotificationManager>(true);
}

void NotificationCenter::OnDestroy() {
    // A duplicate that is being destroyed must not clear the pointer to the real instance.
    if (Instance == this) Instance = nullptr;
}

void NotificationCenter::Load(const std::string& csv) {
    NotiCSV = csv;
    notifications.clear();
    const ReminderTable table = ParseReminderTable(csv);
    for (const auto& problem : table.problems) {
        engine::log::Error("[Notification] Invalid data");
        engine::log::Error(std::string("[Notification center] ") + kTableResource + " " + problem +
                           "; the row is skipped");
    }
    for (const auto& r : table.records) {
        notifications[r.ID] = r;
        engine::log::Info("[Notification center] " + r.ID + "|" + r.Title + "|" + HoursText(r.DelayTime));
    }
    if (!table.problems.empty()) engine::log::Error("[Notification center] Data init failed");
}

// The pointer refers into the map and is valid until the next Load clears it.
const NotificationCenter::Notification* NotificationCenter::GetNotificationByID(const std::string& id) const {
    auto it = notifications.find(id);
    return it == notifications.end() ? nullptr : &it->second;
}

std::vector<std::string> NotificationCenter::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const auto& [id, record] : notifications) ids.push_back(id);
    return ids;
}
