// The device's local-notification service: channels, reminders scheduled for a fire time, their
// status, cancelling, and an event for each reminder delivered while the app runs.
// Scheduled reminders live in "local-notifications.json" in the data folder, so they outlast the
// run: one that came due while the app was closed is delivered by the first DeliverDue after the
// next start. Use from one thread (the main loop).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "notifications/DesktopNotifier.h"

namespace sdk::notifications {

inline constexpr const char* kStoreFileName = "local-notifications.json";

enum class Importance { None = 0, Low = 2, Default = 3, High = 4 };
enum class NotificationStatus { Unavailable, Unknown, Scheduled, Delivered };
enum class NotificationStyle { None, BigTextStyle };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

using Clock = std::chrono::system_clock;

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    NotificationStyle style = NotificationStyle::None;
    Clock::time_point fireTime;
};

struct LocalNotificationsOptions {
    std::string dataFolder;  // where the store file lives; empty: nothing outlasts the run
    DesktopNotifierOptions desktop;
};

class LocalNotifications {
public:
    using ReceivedHandler = std::function<void(int id, const Notification&)>;

    explicit LocalNotifications(LocalNotificationsOptions options);

    void RegisterNotificationChannel(const NotificationChannel& channel);
    const std::map<std::string, NotificationChannel>& Channels() const { return channels_; }

    // Schedules on a registered channel; the identifier, or -1 when the channel is unknown or the
    // store cannot be written (`error` says why).
    int SendNotification(const Notification& notification, const std::string& channelId,
                         std::string* error = nullptr);
    NotificationStatus CheckScheduledNotificationStatus(int id) const;
    // Removes a scheduled or delivered notification; unknown identifiers are ignored.
    void CancelNotification(int id);

    // Called for each notification DeliverDue delivers. Returns a key for Unsubscribe.
    int OnNotificationReceived(ReceivedHandler handler);
    void Unsubscribe(int key);

    // Delivers every scheduled notification whose fire time is not after `now`, oldest first:
    // marks it delivered, shows it on the desktop and raises the received event. How many.
    int DeliverDue(Clock::time_point now = Clock::now());

    const std::string& StoreFile() const { return file_; }
    // What the last load of the store said (empty when it was fine or absent).
    const std::string& LoadError() const { return loadError_; }
    const DesktopNotifier& Desktop() const { return desktop_; }

private:
    struct Entry {
        std::string channel;
        Notification notification;
        NotificationStatus status = NotificationStatus::Scheduled;
    };
    void Load();
    bool Store(std::string* error);

    std::string file_;
    std::string loadError_;
    DesktopNotifier desktop_;
    std::map<std::string, NotificationChannel> channels_;
    std::map<int, Entry> entries_;
    std::map<int, ReceivedHandler> handlers_;
    int nextId_ = 1;
    int nextKey_ = 1;
};

}  // namespace sdk::notifications
