/*
 * Keeps reminders in a map by identifier and mirrors that map to a JSON file, so a later run can
 * pick them up. The constructor loads the file; sending, cancelling and delivering change the map
 * and then call Store, which writes the whole file anew. Nothing here watches the clock, so
 * reminders come due only when DeliverDue is called. Channels and handlers are not stored: each
 * run must register its channels before sending and its handlers before delivering.
 */
#include "notifications/LocalNotifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace sdk::notifications {

namespace {

using Json = nlohmann::json;
// 4 * 1,048,576 = 4,194,304 bytes, the limit Load passes when reading the store.
constexpr std::uint64_t kMaxStoreBytes = 4u << 20;

const char* StatusName(NotificationStatus s) {
    return s == NotificationStatus::Delivered ? "delivered" : "scheduled";
}

// Drops the fraction of a second: a fire time of 12.9 s is stored as 12, so after a restart a
// reminder can come due slightly earlier.
std::int64_t ToSeconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

Clock::time_point FromSeconds(std::int64_t s) { return Clock::time_point(std::chrono::seconds(s)); }

}  // namespace

LocalNotifications::LocalNotifications(LocalNotificationsOptions options)
    : file_(options.dataFolder.empty() ? "" : options.dataFolder + "/" + kStoreFileName),
      desktop_(std::move(options.desktop)) {
    Load();
}

void LocalNotifications::Load() {
    if (file_.empty()) return;
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    auto text = engine::ReadRegularFile(file_, kMaxStoreBytes, &error, &why);
    if (!text) {
        // A missing file is the normal first run and leaves LoadError() empty.
        if (why != engine::FileCheck::Missing) loadError_ = error;
        return;
    }
    try {
        Json doc = Json::parse(*text);
        nextId_ = std::max(1, doc.value("next_id", 1));
        for (const auto& j : doc.value("notifications", Json::array())) {
            Entry e;
            // at() throws when "id" or "fire_time" is absent, which makes the whole store count as
            // damaged; other absent fields take their defaults.
            int id = j.at("id").get<int>();
            e.channel = j.value("channel", "");
            e.notification.title = j.value("title", "");
            e.notification.text = j.value("text", "");
            e.notification.smallIcon = j.value("small_icon", "");
            e.notification.largeIcon = j.value("large_icon", "");
            e.notification.style = j.value("style", "") == "big_text" ? NotificationStyle::BigTextStyle
                                                                      : NotificationStyle::None;
            e.notification.fireTime = FromSeconds(j.at("fire_time").get<std::int64_t>());
            e.status = j.value("status", "") == "delivered" ? NotificationStatus::Delivered
                                                            : NotificationStatus::Scheduled;
            entries_[id] = std::move(e);
            // Keeps new identifiers clear of loaded ones even when "next_id" is too low: with
            // next_id 3 and a stored id 7, the next is 8.
            nextId_ = std::max(nextId_, id + 1);
        }
    } catch (const std::exception& ex) {
        // A damaged store is kept aside for a look, and the service starts empty.
        loadError_ = file_ + ": " + ex.what();
        // Entries read before the error go too, so the service never works with half a store.
        entries_.clear();
        // With an error code a failed rename does not throw, so the constructor still completes.
        std::error_code ec;
        std::filesystem::rename(file_, file_ + ".damaged", ec);
    }
    if (!loadError_.empty()) engine::log::Warning("[LocalNotifications] " + loadError_);
}

bool LocalNotifications::Store(std::string* error) {
    // Without a data folder there is nothing to write, and that counts as success, so
    // SendNotification works in memory alone.
    if (file_.empty()) return true;
    Json list = Json::array();
    for (const auto& [id, e] : entries_) {
        list.push_back(
            {{"id", id},
             {"channel", e.channel},
             {"title", e.notification.title},
             {"text", e.notification.text},
             {"small_icon", e.notification.smallIcon},
             {"large_icon", e.notification.largeIcon},
             {"style", e.notification.style == NotificationStyle::BigTextStyle ? "big_text" : "none"},
             {"fire_time", ToSeconds(e.notification.fireTime)},
             {"status", StatusName(e.status)}});
    }
    Json doc = {{"next_id", nextId_}, {"notifications", std::move(list)}};
    // With the default handler dump throws on invalid UTF-8 in a title or text; `replace` writes a
    // replacement character instead.
    return engine::WriteFileAtomically(file_, doc.dump(2, ' ', false, Json::error_handler_t::replace), error,
                                       false);
}

void LocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    channels_[channel.id] = channel;
}

int LocalNotifications::SendNotification(const Notification& notification, const std::string& channelId,
                                         std::string* error) {
    if (!channels_.count(channelId)) {
        if (error) *error = "no channel \"" + channelId + "\" is registered";
        return -1;
    }
    const int id = nextId_++;
    entries_[id] = Entry{channelId, notification, NotificationStatus::Scheduled};
    // Taken back when the write fails, so a caller that got -1 has no reminder that fires anyway.
    // The identifier stays used up.
    if (!Store(error)) {
        entries_.erase(id);
        return -1;
    }
    return id;
}

NotificationStatus LocalNotifications::CheckScheduledNotificationStatus(int id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? NotificationStatus::Unknown : it->second.status;
}

void LocalNotifications::CancelNotification(int id) {
    // An unknown identifier erases nothing, and the file is then not rewritten.
    if (entries_.erase(id)) Store(nullptr);
}

int LocalNotifications::OnNotificationReceived(ReceivedHandler handler) {
    handlers_[nextKey_] = std::move(handler);
    return nextKey_++;
}

void LocalNotifications::Unsubscribe(int key) { handlers_.erase(key); }

int LocalNotifications::DeliverDue(Clock::time_point now) {
    // Holds identifiers, not iterators, because handlers may cancel or send notifications while
    // the list is worked through.
    std::vector<int> due;
    for (const auto& [id, e] : entries_)
        if (e.status == NotificationStatus::Scheduled && e.notification.fireTime <= now) due.push_back(id);
    // The list starts in identifier order and the stable sort keeps it for equal times: ids 1, 2,
    // 3 due at 30, 10, 10 are delivered as 2, 3, 1.
    std::stable_sort(due.begin(), due.end(), [&](int a, int b) {
        return entries_[a].notification.fireTime < entries_[b].notification.fireTime;
    });
    if (due.empty()) return 0;
    for (int id : due) entries_[id].status = NotificationStatus::Delivered;
    // Marked before anything is shown: a crash mid-way shows a reminder at most once.
    std::string error;
    if (!Store(&error)) engine::log::Warning("[LocalNotifications] " + error);
    for (int id : due) {
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;  // a handler cancelled it
        // A copy, since a handler may cancel this very notification and destroy its entry while
        // later handlers still need it.
        const Notification shown = it->second.notification;
        desktop_.Show(shown.title, shown.text);
        // Copied anew for each reminder: a handler removed during this loop still gets the current
        // reminder, but not the next one.
        auto handlers = handlers_;  // a handler may unsubscribe
        for (auto& [key, h] : handlers) h(id, shown);
    }
    return static_cast<int>(due.size());
}

}  // namespace sdk::notifications
