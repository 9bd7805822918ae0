// The built-in player plays every song that has a second timeline to its end, dodging the rings,
// fields, circles and lasers (and the rows of blocks) through the real input path. A song it
// cannot survive is a level to change.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ContentServer.h"
#include "autoplay/AutoplayDirector.h"
#include "autoplay/RunRecord.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "songs/CSVParser.h"
#include "songs/download/ContentSettings.h"

namespace {

struct SecondTimelineSong {
    std::string id, scene;
};

void PrintTo(const SecondTimelineSong& s, std::ostream* os) { *os << s.id; }

// A new player meets the beginner rules (plain bullets, half the circles, small lasers); an
// experienced one meets every hazard as written.
constexpr int kProgressions[] = {0, 30};

// Every song of the database whose scene has a second timeline.
std::vector<SecondTimelineSong> SongsWithASecondTimeline() {
    std::vector<SecondTimelineSong> songs;
    std::ifstream in(std::string(RAVLUNE_RESOURCE_DIR) + "/GameDatabase/SongCSVDatabase.csv");
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto table = CSVParser::ToTable(csv, false, true);
    if (!table) return songs;
    for (const auto& row : *table) {
        if (row.size() < 6) continue;
        const std::string& scene = row[5];
        const std::filesystem::path second = std::filesystem::path(RAVLUNE_RESOURCE_DIR) / "SongData" /
                                             scene / (scene + " BeatsController2.json");
        if (std::filesystem::exists(second)) songs.push_back({row[0], scene});
    }
    return songs;
}

// A booted game whose songs come from the content server, as they do for a player, with a
// director ready to play one of them. The content address is put back however the test ends.
class ServedGame {
public:
    ServedGame() : harness_(Options()), server_(RAVLUNE_CONTENT_DIR) {
        std::string error;
        started_ = server_.Start(0, error);
        error_ = error;
        if (started_) download::SetContentBaseUrlForThisRun(server_.BaseUrl());
    }
    ~ServedGame() {
        download::SetContentBaseUrlForThisRun("");
        server_.Stop();
    }
    engine::testkit::Harness& harness() { return harness_; }
    // Boots to the first screen and leaves the first-start run behind; empty when it went well.
    std::string Boot() {
        if (!started_) return "the content server did not start: " + error_;
        std::string error = engine::SceneManager::LoadSceneNow(engine::SceneManager::BuildList().front());
        if (!error.empty()) return error;
        harness_.Step();
        if (!Ravlune::Components::Profile::Current()) return "no profile after start-up";
        Ravlune::Components::Profile::Current()->IsFirstTime = false;
        return "";
    }
    AutoplayDirector* Play(const std::string& songId) {
        auto* director =
            engine::World::CreateGameObject("AutoplayDirector")->AddComponent<AutoplayDirector>();
        director->songId = songId;
        director->resultPath = harness_.DataDir() + "/result.json";
        return director;
    }
    bool WaitForTheRun() {
        return harness_.StepUntil(
            [] { return engine::World::FindObjectOfType<GameplayController>() != nullptr; },
            engine::testkit::kWorkerDeadline);
    }

private:
    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.seed = 11;
        return o;
    }
    engine::testkit::Harness harness_;
    contentserver::ContentServer server_;
    bool started_ = false;
    std::string error_;
};

class SecondTimelineSurvival : public ::testing::TestWithParam<std::tuple<SecondTimelineSong, int>> {};

TEST_P(SecondTimelineSurvival, TheBuiltInPlayerReachesTheEndWithoutAHit) {
    const auto& [song, progression] = GetParam();
    ServedGame game;
    auto& h = game.harness();
    ASSERT_EQ(game.Boot(), "");
    auto* profile = Ravlune::Components::Profile::Current();
    profile->UserProgression = progression;
    profile->Save();
    auto* director = game.Play(song.id);
    ASSERT_TRUE(game.WaitForTheRun()) << "the song did not load";
    // From here on nothing waits for another thread: game time bounds the run.
    int released = 0, timeline = 0;
    const bool ended = h.StepUntil(
        [&] {
            if (auto* g = engine::World::FindObjectOfType<GameplayController>(); g && g->BeatsController2) {
                released = std::max(released, g->BeatsController2->CurrentIndex());
                timeline = static_cast<int>(g->BeatsController2->Timeline().size());
            }
            return director->Finished();
        },
        60 * 60 * 10);
    ASSERT_TRUE(ended) << "the run did not end";
    ASSERT_EQ(director->ExitCode(), 0);
    EXPECT_GT(timeline, 0);
    EXPECT_EQ(released, timeline) << "the whole second timeline was played";
    std::ifstream in(director->resultPath);
    const nlohmann::json result = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(result.is_object());
    RecordProperty("lives", result["lives"].get<int>());
    RecordProperty("stars", result["stars"].get<int>());
    std::cout << song.id << " at progression " << progression << ": lives " << result["lives"] << ", stars "
              << result["stars"] << ", score " << result["score"] << "\n";
    EXPECT_EQ(result["stars"].get<int>(), 3) << song.id << " was not played to its end";
    EXPECT_TRUE(Ravlune::Components::Profile::Current()->AdvancedModeUnlocked)
        << "the results screen of a song with a second timeline opens the advanced mode";
    EXPECT_EQ(result["lives"].get<int>(), 5) << song.id << "'s hits:\n" << RunRecord::Text();
}

// A run that ends in death opens the advanced mode too: the results screen looks at the level.
TEST(SecondTimelineResults, ADeathOpensTheAdvancedModeAsWell) {
    const std::vector<SecondTimelineSong> songs = SongsWithASecondTimeline();
    ASSERT_FALSE(songs.empty());
    ServedGame game;
    auto& h = game.harness();
    ASSERT_EQ(game.Boot(), "");
    auto* director = game.Play(songs.front().id);
    director->clearance = 0;  // it stands in the way of every block: it dies
    ASSERT_TRUE(game.WaitForTheRun());
    const bool ended =
        h.StepUntil([&] { return director->Finished(); }, 60 * 60 * 10,
                    [&] { return director->WaitingForWorkers(); }, engine::testkit::kWorkerDeadline);
    ASSERT_TRUE(ended);
    std::ifstream in(director->resultPath);
    const nlohmann::json result = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(result.is_object());
    ASSERT_EQ(result["lives"].get<int>(), 0) << "the run was meant to end in death";
    EXPECT_TRUE(Ravlune::Components::Profile::Current()->AdvancedModeUnlocked);
}

INSTANTIATE_TEST_SUITE_P(Songs, SecondTimelineSurvival,
                         ::testing::Combine(::testing::ValuesIn(SongsWithASecondTimeline()),
                                            ::testing::ValuesIn(kProgressions)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).id;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_progression" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
