/*
 * Turns reminder records into scheduled local notifications and reports those that come due. Awake
 * creates the service, OnEnable subscribes to deliveries, and Start and Update ask the service to
 * deliver what is due. Register looks a reminder up in the NotificationCenter and schedules it on
 * the channel, registering that channel first if Start has not yet done so.
 */
#include "services/notifications/AndroidNotificationManager.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "services/notifications/NotificationCenter.h"

ENGINE_REGISTER_COMPONENT(AndroidNotificationManager)

namespace notif = sdk::notifications;

AndroidNotificationManager::AndroidNotificationManager() = default;
AndroidNotificationManager::~AndroidNotificationManager() = default;

void AndroidNotificationManager::Awake() {
    notif::LocalNotificationsOptions options;
    options.dataFolder = engine::Platform::PersistentDataPath();
    service_ = std::make_unique<notif::LocalNotifications>(std::move(options));
}

void AndroidNotificationManager::Start() {
    Center = NotificationCenter::Instance;
    EnsureChannel();
    // Reminders that came due while the game was closed.
    service_->DeliverDue();
}

void AndroidNotificationManager::EnsureChannel() {
    if (channelReady_ || !service_) return;
    service_->RegisterNotificationChannel(channel);
    channelReady_ = true;
}

void AndroidNotificationManager::OnEnable() {
    // A nonzero subscription means the handler is registered; a second one would report each
    // reminder twice.
    if (!service_ || subscription_) return;
    subscription_ =
        service_->OnNotificationReceived([this](int id, const notif::Notification& n) { OnReceived(id, n); });
}

void AndroidNotificationManager::OnDisable() {
    if (service_ && subscription_) service_->Unsubscribe(subscription_);
    // Back to zero so that the next OnEnable subscribes again.
    subscription_ = 0;
}

void AndroidNotificationManager::Update() {
    // Nothing is delivered before the channel is registered, which Start or an earlier Register
    // does.
    if (channelReady_) service_->DeliverDue();
}

void AndroidNotificationManager::OnReceived(int id, const notif::Notification& n) {
    engine::log::Info("[Notification center] Delivered: " + n.title);
    if (OnReminderDelivered) OnReminderDelivered(n.title, n.text);
    // Shown already; taken out of the tray (and the store).
    if (service_->CheckScheduledNotificationStatus(id) == notif::NotificationStatus::Delivered)
        service_->CancelNotification(id);
}

std::int32_t AndroidNotificationManager::Register(const std::string& id) {
    // Center is set in Start, so a call made before that falls back to the global instance.
    NotificationCenter* center = Center ? Center.Get() : NotificationCenter::Instance;
    const NotificationCenter::Notification* record = center ? center->GetNotificationByID(id) : nullptr;
    if (!record || !service_) return -1;
    EnsureChannel();
    notif::Notification n;
    n.title = record->Title;
    n.text = record->Text;
    n.smallIcon = record->SmallIcon;
    n.largeIcon = record->LargeIcon;
    n.style = notif::NotificationStyle::BigTextStyle;
    // DelayTime is in hours, and the ratio of 3600 seconds keeps its fraction: 1.5 becomes 5400
    // seconds from now. The cast then rounds toward zero to the clock's own tick.
    n.fireTime =
        notif::Clock::now() + std::chrono::duration_cast<notif::Clock::duration>(
                                  std::chrono::duration<double, std::ratio<3600>>(record->DelayTime));
    std::string error;
    const int scheduled = service_->SendNotification(n, kChannelId, &error);
    // A negative result is logged with the service's reason and returned unchanged.
    if (scheduled < 0)
        engine::log::Error("[Notification center] Could not schedule \"" + id + "\": " + error);
    return scheduled;
}
