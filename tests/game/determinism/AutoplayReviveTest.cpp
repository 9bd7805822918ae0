// The built-in player goes through the revive and results screens as a player would: it answers
// the revive offer with gems, an ad or the decline, and its result is counted into the profile.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "autoplay/AutoplayDirector.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileCodec.h"

namespace {

// One answer to the revive offer and whether the run should then count as revived.
struct ReviveCase {
    const char* revive;
    int gems;  // the balance before the song
    bool revived;
};

// Plays one song in a harness of its own and returns the parsed result file. A missing or
// malformed file gives a discarded value instead of an exception, so the caller must check
// is_object() before reading keys.
nlohmann::json Play(const ReviveCase& c, const std::string& resultPath) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = 3;
    engine::testkit::Harness h(o);
    engine::Settings::SetString("AdsAdSeconds", "1");
    EXPECT_EQ(engine::SceneManager::LoadSceneNow(engine::SceneManager::BuildList().front()), "");
    h.Step();
    auto* profile = Ravlune::Components::Profile::Current();
    // EXPECT does not end the function, so the null check below is still needed.
    EXPECT_NE(profile, nullptr);
    if (profile) {
        profile->IsFirstTime = false;
        // The balance is set and saved before the director exists, so it is what the run reports
        // as gemsBefore.
        profile->Gem = c.gems;
        profile->Save();
    }
    auto* director = engine::World::CreateGameObject("AutoplayDirector")->AddComponent<AutoplayDirector>();
    director->songId = "sg02-paperlanterns";
    director->resultPath = resultPath;
    director->revive = c.revive;
    director->clearance = 0;  // it stands in the way of everything: it dies
    // 60 * 60 * 12 is 43200 steps, twelve minutes at 60 steps a second.
    EXPECT_TRUE(h.StepUntil([&] { return director->Finished(); }, 60 * 60 * 12,
                            [&] { return director->WaitingForWorkers(); }, engine::testkit::kWorkerDeadline))
        << "the run did not end";
    std::ifstream in(resultPath);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(AutoplayScreens, TheReviveIsAnsweredAsAskedAndTheResultReachesTheProfile) {
    // A revive costs 50 gems: 60 covers it, 49 is one short, and the ad works with an empty
    // balance.
    const ReviveCase cases[] = {
        {"decline", 60, false},
        {"gems", 60, true},
        {"gems", 49, false},  // too few gems: it declines
        {"ad", 0, true},
    };
    for (const ReviveCase& c : cases) {
        SCOPED_TRACE(std::string(c.revive) + " with " + std::to_string(c.gems) + " gems");
        // A new folder for each case, so a run that writes no result cannot be judged by the file
        // of the one before.
        std::string path = engine::testkit::MakeTempDir("ravlune-autoplay") + "/result.json";
        nlohmann::json r = Play(c, path);
        ASSERT_TRUE(r.is_object());
        // The fallback is the opposite of the expected value, so a missing key fails.
        EXPECT_EQ(r.value("revived", !c.revived), c.revived);
        EXPECT_EQ(r.value("gemsBefore", -1), c.gems);
        // With 60 gems and a paid revive the balance ends at 10 plus the gems of the run; with 49
        // and a decline it ends at 49 plus those gems.
        const int paid = c.revived && std::string(c.revive) == "gems" ? 50 : 0;
        EXPECT_EQ(r.value("gemsAfter", -1), c.gems - paid + r.value("gems", 0))
            << "the run's gems are counted into the balance by the results screen";
    }
}

// A whole song played by the built-in player lands in the save file as a player's would.
TEST(AutoplayScreens, AFinishedSongIsInTheSaveFileWithItsStarsHighScoreGemsAndProgression) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = 1;
    engine::testkit::Harness h(o);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow(engine::SceneManager::BuildList().front()), "");
    auto* director = engine::World::CreateGameObject("AutoplayDirector")->AddComponent<AutoplayDirector>();
    director->songId = "sg01-firstlight";
    director->resultPath = h.DataDir() + "/result.json";
    ASSERT_TRUE(h.StepUntil([&] { return director->Finished(); }, 60 * 60 * 10,
                            [&] { return director->WaitingForWorkers(); }, engine::testkit::kWorkerDeadline))
        << "the run did not end";
    std::ifstream in(director->resultPath);
    nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    // The reads below use get<int>(), which throws on a value that is not a number, so a bad
    // result stops the test here.
    ASSERT_TRUE(r.is_object());

    // No separator is added between the folder and the name, unlike for result.json above, so
    // SAVE_FILE_NAME has to bring it.
    auto bytes = engine::ReadBinaryFile(h.DataDir() + SAVE_FILE_NAME);
    ASSERT_TRUE(bytes.has_value()) << "no save file";
    ProfileStorage saved = DecodeProfileStorage(*bytes);  // the .NET object-graph format
    EXPECT_EQ(saved.Stars["sg01-firstlight"], 3);
    // Must hold before the dereference below, which is undefined on an empty optional.
    ASSERT_TRUE(saved.HighScore.has_value());
    EXPECT_EQ((*saved.HighScore)["sg01-firstlight"], r["score"].get<int>());
    EXPECT_GT(r["score"].get<int>(), 0);
    EXPECT_EQ(saved.Gem, r["gemsAfter"].get<int>());
    // No revive price is taken off here: the run has to end without paying for one.
    EXPECT_EQ(saved.Gem, r["gemsBefore"].get<int>() + r["gems"].get<int>());
    EXPECT_GE(saved.UserProgression, 1);
}
