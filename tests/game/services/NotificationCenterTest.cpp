// The reminder centre: the table with a bad row, scheduling, the single instance, and a reminder
// that came due while the game was closed, delivered at the next start from the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/notifications/AndroidNotificationManager.h"
#include "services/notifications/NotificationCenter.h"

using namespace engine;
namespace notif = sdk::notifications;

namespace {

// Each test that runs in a world hands these options to a Harness of its own. The fixture macro is
// joined to the path as adjacent string literals, so it must expand to a literal. Passing the same
// dataDir to two harnesses lets the second one read what the first one stored.
testkit::HarnessOptions Options(const std::string& dataDir = "") {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/notifications/resources";
    o.audio = false;
    o.dataDir = dataDir;
    return o;
}

// The centre with its manager as a child, as the first scene has them.
NotificationCenter* MakeCenter() {
    // The manager is added to the child before the centre is added to the root, so the whole
    // hierarchy is in place by the time the centre comes up.
    GameObject* root = World::CreateGameObject("NotificationCenter");
    GameObject* child = World::CreateGameObject("AndroidNotificationManager", &root->transform);
    child->AddComponent<AndroidNotificationManager>();
    return root->AddComponent<NotificationCenter>();
}

// Matches a fragment anywhere in a captured line, so a prefix or suffix on the log line does not
// matter.
bool Logged(const std::string& text) {
    for (const auto& line : log::Captured())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(NotificationCenter, ABadRowIsNamedAndSkippedAndTheOtherRowsLoad) {
    testkit::Harness h(Options());
    // Capture has to start before MakeCenter: this test never steps a frame, so the table messages
    // checked below are logged while the centre is being added.
    log::StartCapture();
    NotificationCenter* center = MakeCenter();
    ASSERT_EQ(NotificationCenter::Instance, center);

    // Rejected rows leave no ID behind, and the repeated "day1" is listed once.
    EXPECT_EQ(center->GetAllIDs(), (std::vector<std::string>{"day1", "day3", "soon"}));
    ASSERT_NE(center->GetNotificationByID("day3"), nullptr) << "a row after the bad ones still loads";
    // Delays are in hours, so 72 is three days.
    EXPECT_EQ(center->GetNotificationByID("day3")->DelayTime, 72.0f);
    EXPECT_EQ(center->GetNotificationByID("day1")->Title, "Day one") << "a repeated ID keeps its first row";
    EXPECT_EQ(center->GetNotificationByID("broken"), nullptr);
    EXPECT_EQ(center->GetNotificationByID("nope"), nullptr);

    EXPECT_TRUE(Logged("[Notification center] Load notification database"));
    EXPECT_TRUE(Logged("[Notification] Invalid data"));
    EXPECT_TRUE(Logged("notification_db line 4: the delay \"tomorrow\" is not a number of hours"));
    EXPECT_TRUE(Logged("notification_db line 5: has 3 columns, 8 are needed"));
    EXPECT_TRUE(Logged("notification_db line 7: the ID \"day1\" is already taken"));
    EXPECT_TRUE(Logged("[Notification center] Data init failed"));
    EXPECT_TRUE(Logged("[Notification center] day3|Day three|72"));
    // Instance is static and outlives the harness. Left set, it would point at a destroyed centre,
    // and the centre of the next test could take itself for a second one.
    NotificationCenter::Instance = nullptr;
}

TEST(NotificationCenter, TableTextsWithWindowsLineEndsAndQuotes) {
    const auto table =
        ParseReminderTable("id,t,x,s,l,k,c,d\r\n\"a\",\"Title\",Text,s,l,k,c,1.5\r\n\r\nb,B,X,s,l,k,c,-\r\n");
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.records[0].ID, "a");
    EXPECT_EQ(table.records[0].Title, "Title");
    EXPECT_EQ(table.records[0].DelayTime, 1.5f);
    ASSERT_EQ(table.problems.size(), 1u);
    EXPECT_NE(table.problems[0].find("line 4"), std::string::npos) << table.problems[0];
    EXPECT_TRUE(ParseReminderTable("").records.empty());
}

TEST(NotificationCenter, RegisterSchedulesAfterTheDelayOrGivesMinusOne) {
    testkit::Harness h(Options());
    NotificationCenter* center = MakeCenter();
    h.Step();  // the manager starts and sets up its channel
    AndroidNotificationManager* android = center->Android.Get();
    ASSERT_NE(android, nullptr);
    EXPECT_EQ(android->Center.Get(), center);
    EXPECT_EQ(android->Service()->Channels().at("local_notifications").name, "Ravlune");

    // Both failures look the same to the caller: "nope" has no row at all, and the row of "broken"
    // was rejected while the table loaded.
    EXPECT_EQ(android->Register("nope"), -1);
    EXPECT_EQ(android->Register("broken"), -1);
    // The clock is read on both sides of Register, because the moment the call uses lies somewhere
    // between the two readings.
    const auto before = notif::Clock::now();
    const int id = android->Register("day1");
    const auto after = notif::Clock::now();
    ASSERT_GT(id, 0);
    EXPECT_EQ(android->Service()->CheckScheduledNotificationStatus(id), notif::NotificationStatus::Scheduled);
    h.Step(3);
    EXPECT_EQ(android->Service()->CheckScheduledNotificationStatus(id), notif::NotificationStatus::Scheduled)
        << "not due for a day";

    // The fire time stored for it is 24 hours from the call.
    std::ifstream in(android->Service()->StoreFile());
    // Reads the whole file unformatted, white space included; the empty braces are the
    // end-of-stream iterator.
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    // The cast drops the fraction, giving whole seconds as the store writes them.
    const auto seconds = [](notif::Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    const auto lo = seconds(before + std::chrono::hours(24)), hi = seconds(after + std::chrono::hours(24));
    bool found = false;
    // Tries each whole second in the range, since the call may cross a second boundary. With
    // readings of 100.9 s and 101.1 s, lo is 86500 and hi is 86501, and either one is accepted.
    for (auto s = lo; s <= hi; ++s)
        found = found || stored.find("\"fire_time\": " + std::to_string(s)) != std::string::npos;
    EXPECT_TRUE(found) << stored;
    NotificationCenter::Instance = nullptr;
}

TEST(NotificationCenter, ASecondCentreRemovesItself) {
    testkit::Harness h(Options());
    NotificationCenter* first = MakeCenter();
    GameObject* secondObject = World::CreateGameObject("NotificationCenter (2)");
    secondObject->AddComponent<NotificationCenter>();
    // The removal is checked after a frame, so the test does not depend on it happening inside
    // AddComponent.
    h.Step();
    EXPECT_EQ(NotificationCenter::Instance, first);
    EXPECT_EQ(World::Find("NotificationCenter (2)"), nullptr);
    NotificationCenter::Instance = nullptr;
}

TEST(NotificationCenter, AReminderDueWhileTheGameWasClosedIsDeliveredAtTheNextStart) {
    // The test makes this folder itself because it must outlive both harnesses; it is deleted at
    // the very end.
    const std::string data = testkit::MakeTempDir("ravlune-reminders");
    int id = 0;
    {
        // The end of this block destroys the harness, which stands for closing the game. No frame
        // is stepped after Register, so the reminder is still undelivered at that point.
        testkit::Harness h(Options(data));
        NotificationCenter* center = MakeCenter();
        h.Step();
        id = center->Android->Register("soon");  // due at once; the game closes before a frame
        ASSERT_GT(id, 0);
        NotificationCenter::Instance = nullptr;
    }
    const std::string store = data + "/" + notif::kStoreFileName;
    // Checked with the first harness gone, so the reminder has to be on disk and not just in
    // memory.
    ASSERT_TRUE(std::filesystem::is_regular_file(store));

    {
        testkit::Harness h(Options(data));
        log::StartCapture();
        NotificationCenter* center = MakeCenter();
        std::vector<std::string> delivered;
        // Set before the first Step, because that is the frame in which the overdue reminder is
        // delivered.
        center->Android->OnReminderDelivered = [&](const std::string& title, const std::string&) {
            delivered.push_back(title);
        };
        h.Step();
        EXPECT_EQ(delivered, (std::vector<std::string>{"Right now"}));
        EXPECT_TRUE(Logged("[Notification center] Delivered: Right now"));
        EXPECT_EQ(center->Android->Service()->CheckScheduledNotificationStatus(id),
                  notif::NotificationStatus::Unknown)
            << "a delivered reminder leaves the tray";
        // Further frames must not deliver the same reminder again.
        h.Step(2);
        EXPECT_EQ(delivered.size(), 1u);
        NotificationCenter::Instance = nullptr;
    }
    std::ifstream in(store);
    const std::string stored((std::istreambuf_iterator<char>(in)), {});
    // Delivery also has to take the reminder out of the store, or each later start would deliver
    // it once more.
    EXPECT_EQ(stored.find("Right now"), std::string::npos) << stored;
    std::error_code ec;
    // The overload with an error code does not throw for a file system error, so a failed clean-up
    // does not fail the test.
    std::filesystem::remove_all(data, ec);
}
