// The local-notification service: scheduling, status, cancelling, delivery when due, and the
// store in the data folder that carries reminders over a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "notifications/LocalNotifications.h"

using namespace sdk::notifications;
using namespace std::chrono_literals;

namespace {

// Two services given the same folder share one store, which is how the tests below imitate a
// restart.
LocalNotificationsOptions InFolder(const std::string& folder) {
    LocalNotificationsOptions o;
    o.dataFolder = folder;
    o.desktop.program = "";  // nothing shown on the machine running the tests
    return o;
}

// The other fields get fixed values, so tests tell reminders apart by title and fire time. The
// time may lie in the past, which makes the reminder due at once.
Notification At(Clock::time_point when, std::string title = "Come back") {
    Notification n;
    n.title = std::move(title);
    n.text = "The beat goes on";
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.style = NotificationStyle::BigTextStyle;
    n.fireTime = when;
    return n;
}

// Has to outlive the services that keep their store in it, so each test declares it first.
struct Folder {
    std::string path = engine::testkit::MakeTempDir("ravlune-notifications");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

TEST(LocalNotifications, SchedulesOnRegisteredChannelsOnly) {
    Folder folder;
    LocalNotifications service(InFolder(folder.path));
    std::string error;
    // No channel is registered yet, so the reminder is refused: -1 cannot be mistaken for an
    // identifier, as those are above zero, and the error names the channel that is missing.
    EXPECT_EQ(service.SendNotification(At(Clock::now()), "local_notifications", &error), -1);
    EXPECT_NE(error.find("local_notifications"), std::string::npos) << error;

    service.RegisterNotificationChannel({"local_notifications", "Ravlune", "For local notifications"});
    const int a = service.SendNotification(At(Clock::now() + 1h), "local_notifications");
    const int b = service.SendNotification(At(Clock::now() + 2h), "local_notifications");
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(a), NotificationStatus::Scheduled);
    // Only two reminders were sent, so this number was never given out.
    EXPECT_EQ(service.CheckScheduledNotificationStatus(b + 100), NotificationStatus::Unknown);
    // A cancelled reminder is forgotten altogether: it reads as Unknown, the same as a number
    // never given out, and the other reminder stays scheduled.
    service.CancelNotification(a);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(a), NotificationStatus::Unknown);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(b), NotificationStatus::Scheduled);
}

TEST(LocalNotifications, DeliversOnlyWhatIsDueOldestFirst) {
    Folder folder;
    LocalNotifications service(InFolder(folder.path));
    service.RegisterNotificationChannel({"c", "C", "d"});
    // One fixed instant serves for scheduling and delivery, so what is due does not depend on how
    // long the test takes.
    const auto now = Clock::now();
    // Sent in the reverse of their due order, so delivery by order of sending or by identifier
    // would give "second" before "first" and fail.
    const int later = service.SendNotification(At(now + 1h, "later"), "c");
    const int second = service.SendNotification(At(now - 1min, "second"), "c");
    const int first = service.SendNotification(At(now - 2h, "first"), "c");
    std::vector<std::string> received;
    const int key =
        service.OnNotificationReceived([&](int, const Notification& n) { received.push_back(n.title); });

    // At `now` the reminders from two hours and one minute ago are due, and the one an hour ahead
    // stays scheduled.
    EXPECT_EQ(service.DeliverDue(now), 2);
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(service.CheckScheduledNotificationStatus(first), NotificationStatus::Delivered);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(second), NotificationStatus::Delivered);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(later), NotificationStatus::Scheduled);
    EXPECT_EQ(service.DeliverDue(now), 0) << "a delivered reminder is not delivered again";

    service.Unsubscribe(key);
    // Two hours on, "later" is due as well. It counts as delivered although no handler is left to
    // hear of it.
    EXPECT_EQ(service.DeliverDue(now + 2h), 1);
    EXPECT_EQ(received.size(), 2u) << "an unsubscribed handler is not called";
}

TEST(LocalNotifications, AReminderDueWhileClosedIsDeliveredAtTheNextStart) {
    Folder folder;
    int id = 0;
    {
        // Destroyed at the end of this block with its reminder still an hour away, like a program
        // closed before the time comes.
        LocalNotifications before(InFolder(folder.path));
        before.RegisterNotificationChannel({"c", "C", "d"});
        id = before.SendNotification(At(Clock::now() + 1h, "day1"), "c");
        ASSERT_GT(id, 0);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.path + "/" + kStoreFileName));

    LocalNotifications after(InFolder(folder.path));
    // An empty text means the store was read without trouble.
    EXPECT_EQ(after.LoadError(), "");
    EXPECT_EQ(after.CheckScheduledNotificationStatus(id), NotificationStatus::Scheduled);
    std::vector<std::pair<int, std::string>> received;
    after.OnNotificationReceived([&](int i, const Notification& n) { received.emplace_back(i, n.title); });
    // The later time is passed in, so nothing has to wait. This service has registered no channel,
    // so a stored reminder must be deliverable without one.
    EXPECT_EQ(after.DeliverDue(Clock::now() + 2h), 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::pair<int, std::string>{id, "day1"}));

    // Identifiers stay unique across runs, and the delivery itself is kept.
    LocalNotifications third(InFolder(folder.path));
    // `after` is still alive here, so the delivery must already have been written to the store by
    // DeliverDue and not left for the destructor.
    EXPECT_EQ(third.CheckScheduledNotificationStatus(id), NotificationStatus::Delivered);
    third.RegisterNotificationChannel({"c", "C", "d"});
    // Numbering goes on from the store: if the first run gave out 1, this one must be at least 2.
    EXPECT_GT(third.SendNotification(At(Clock::now()), "c"), id);
}

TEST(LocalNotifications, ADamagedStoreIsKeptAsideAndTheServiceStartsEmpty) {
    Folder folder;
    const std::string file = folder.path + "/" + kStoreFileName;
    // JSON that breaks off inside an entry, so it cannot be parsed. The temporary stream closes at
    // the end of the statement, so the text is on disk before the service opens it.
    std::ofstream(file) << "{\"next_id\": 3, \"notifications\": [{\"id\": ";
    LocalNotifications service(InFolder(folder.path));
    // The message has to contain the full path, so a reader can find the file concerned.
    EXPECT_NE(service.LoadError().find(file), std::string::npos) << service.LoadError();
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
    service.RegisterNotificationChannel({"c", "C", "d"});
    // Damage to the store must not stop new reminders from being accepted.
    EXPECT_GT(service.SendNotification(At(Clock::now()), "c"), 0);
}
