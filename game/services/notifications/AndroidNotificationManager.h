#pragma once
// Schedules the reminders of NotificationCenter through the device's local-notification service
// (on the desktop, the stand-in that keeps them in the data folder). Reminders that came due while
// the game was closed are delivered when the manager starts; while it is enabled, each reminder
// that comes due is delivered, shown on the desktop where a notification service runs, and removed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "notifications/LocalNotifications.h"

class NotificationCenter;

class AndroidNotificationManager : public engine::Component {
    ENGINE_COMPONENT(AndroidNotificationManager)
public:
    static constexpr const char* kChannelId = "local_notifications";

    AndroidNotificationManager();
    ~AndroidNotificationManager() override;

    engine::Ref<NotificationCenter> Center;
    sdk::notifications::NotificationChannel channel{kChannelId, "Ravlune", "For local notifications",
                                                    sdk::notifications::Importance::Default};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Schedules the reminder `id` for now plus its delay; -1 when the table has no such reminder
    // (or it could not be scheduled), else the service's identifier.
    std::int32_t Register(const std::string& id);

    // Called on the main thread for each reminder delivered (title, text), after it is shown.
    std::function<void(const std::string&, const std::string&)> OnReminderDelivered;

    sdk::notifications::LocalNotifications* Service() const { return service_.get(); }

private:
    void EnsureChannel();
    void OnReceived(int id, const sdk::notifications::Notification& n);

    std::unique_ptr<sdk::notifications::LocalNotifications> service_;
    int subscription_ = 0;
    bool channelReady_ = false;
};
