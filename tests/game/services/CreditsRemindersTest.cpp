// The credits after a new player's first game schedule the day-1 and day-3 reminders; a player
// who has played before gets none from them.
#include <gtest/gtest.h>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "meta/components/ProfileComponent.h"
#include "screens/credits/CreditsScreen.h"
#include "services/notifications/AndroidNotificationManager.h"
#include "services/notifications/NotificationCenter.h"

using namespace engine;
namespace notif = sdk::notifications;

TEST(CreditsReminders, OnlyAFirstGameSchedulesDayOneAndDayThree) {
    const std::pair<bool, int> cases[] = {{true, 2}, {false, 0}};
    for (auto [firstTime, expected] : cases) {
        SCOPED_TRACE(firstTime ? "first game" : "played before");
        testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;  // the table the game ships
        o.audio = false;
        testkit::Harness h(o);
        GameObject* root = World::CreateGameObject("NotificationCenter");
        World::CreateGameObject("AndroidNotificationManager", &root->transform)
            ->AddComponent<AndroidNotificationManager>();
        auto* center = root->AddComponent<NotificationCenter>();
        auto* profile = World::CreateGameObject("Profile")->AddComponent<Ravlune::Components::Profile>();
        GameContext::Register(profile);
        profile->IsFirstTime = firstTime;

        std::vector<std::string> scheduled;
        // Identifiers are handed out from 1 in a fresh data folder.
        World::CreateGameObject("Credits")->AddComponent<CreditsScreen>();
        for (int id = 1; id <= 3; ++id)
            if (center->Android->Service()->CheckScheduledNotificationStatus(id) ==
                notif::NotificationStatus::Scheduled)
                scheduled.push_back(std::to_string(id));
        EXPECT_EQ(static_cast<int>(scheduled.size()), expected);
        GameContext::Unregister(profile);
    }
}
