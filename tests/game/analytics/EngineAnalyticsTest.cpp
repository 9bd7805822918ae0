// The engine's game-over event: its entries, with integers as integers, and the stars by progress.
#include <gtest/gtest.h>

#include "AnalyticsTestSupport.h"
#include "services/analytics/EngineAnalytics.h"

using namespace analytics_test;
using Talmer::Services::EngineAnalytics;

// Writes two game-over events through EngineAnalytics, without a service container, and reads them
// back from its own file; the second test checks the limits that turn progress into stars. A
// progress of 70.5 lies between 66 and 99 and gives 2 stars.
TEST(EngineAnalytics, GameOverEvent) {
    engine::testkit::Harness h(Options());
    ASSERT_TRUE(EngineAnalytics::GameOver("Midnight Mountains", 70.5f, 2, true));
    ASSERT_TRUE(EngineAnalytics::GameOver("Dawn", 10, 0, false));
    auto lines = Lines(h.DataDir() + "/" + EngineAnalytics::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "GameOver_V1");
    // Numbers must match as numbers here, and the ordered Json type makes the order of the entries
    // count too.
    const Json expected = {
        {"song", "Midnight Mountains"}, {"stars", 2}, {"remaining_lives", 2}, {"used_revive", "Yes"}};
    EXPECT_EQ(lines[0]["params"], expected);
    EXPECT_EQ(lines[1]["params"]["used_revive"], "No");
    EXPECT_EQ(lines[1]["params"]["stars"], 0);
}

TEST(EngineAnalytics, StarsByProgress) {
    // The pairs sit on both sides of each limit, and the limits are inclusive: 29.9 gives 0, 30
    // gives 1.
    const std::pair<float, int> cases[] = {{0, 0},  {29.9f, 0}, {30, 1}, {65.9f, 1},
                                           {66, 2}, {98.9f, 2}, {99, 3}, {100, 3}};
    for (auto [progress, stars] : cases) EXPECT_EQ(EngineAnalytics::StarsFor(progress), stars) << progress;
}
