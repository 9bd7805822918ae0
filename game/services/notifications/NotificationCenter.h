#pragma once
// The reminder table of the game, loaded once from the resource "notification_db" by the one
// persistent NotificationCenter (a second one removes itself). Its child AndroidNotificationManager
// schedules reminders from it.
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "services/notifications/NotificationTable.h"

class AndroidNotificationManager;

class NotificationCenter : public engine::Component {
    ENGINE_COMPONENT(NotificationCenter)
public:
    using Notification = ReminderRecord;
    static constexpr const char* kTableResource = "notification_db";

    static inline NotificationCenter* Instance = nullptr;

    std::string NotiCSV;
    std::map<std::string, Notification> notifications;
    engine::Ref<AndroidNotificationManager> Android;

    void Awake() override;
    void OnDestroy() override;

    // The record, or nullptr.
    const Notification* GetNotificationByID(const std::string& id) const;
    // Every loaded ID, in ID order; empty when nothing is loaded.
    std::vector<std::string> GetAllIDs() const;
    // Replaces the table with the one in `csv` (what Awake does with the resource).
    void Load(const std::string& csv);
};
