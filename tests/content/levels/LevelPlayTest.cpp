// Every song played through the real gameplay scene, headless: a player who starts the run and
// never moves loses all five lives before 30 % of the song (all songs but the tutorial, which is
// there to be learnt), and the built-in player gets through every song to the end.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "SongSource.h"
#include "autoplay/AutoplayDirector.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

namespace {

struct Played {
    float progress = 0;  // percent of the song when the run ended
    int lives = 0;
};

// One run with a fresh profile and a fixed seed.
Played Play(const std::string& songId, bool still, std::uint64_t seed) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = seed;
    engine::testkit::Harness h(o);
    // A song of the content server is put in the data folder as if downloaded before, so the run
    // waits for no transfer.
    std::vector<std::string> errors;
    auto table = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv");
    for (const auto& row : table ? levelgen::ReadDatabase(*table, errors) : std::vector<levelgen::SongRow>{})
        if (row.id == songId && row.nameOnCloud != "local")
            for (const char* ext : {".mp3", ".bin"})
                std::filesystem::copy_file(
                    std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + row.nameOnCloud + ext,
                    h.DataDir() + "/" + row.fileName + ext,
                    std::filesystem::copy_options::overwrite_existing);
    const auto build = engine::SceneManager::BuildList();
    EXPECT_FALSE(build.empty());
    if (build.empty()) return {};
    EXPECT_EQ(engine::SceneManager::LoadSceneNow(build.front()), "");
    const std::string result =
        ::testing::TempDir() + "/level-play-" + songId + (still ? "-still" : "") + ".json";
    auto* director = engine::World::CreateGameObject("AutoplayDirector")->AddComponent<AutoplayDirector>();
    director->songId = songId;
    director->contentDir = RAVLUNE_CONTENT_DIR;
    director->resultPath = result;
    director->still = still;
    // Game time bounds the run; the audio is decoded on another thread, in real time.
    EXPECT_TRUE(h.StepUntil([&] { return director->Finished(); }, 60 * 60 * 10,
                            [&] { return director->WaitingForWorkers(); }, engine::testkit::kWorkerDeadline))
        << "the run did not end";
    EXPECT_EQ(director->ExitCode(), 0);
    auto text = engine::ReadTextFile(result);
    EXPECT_TRUE(text) << result;
    if (!text) return {};
    const auto j = nlohmann::json::parse(*text);
    return {j.value("progress", 0.0f), j.value("lives", 0)};
}

constexpr const char* kTutorial = "sg01-firstlight";  // there to be learnt: it stops nobody

// From the database alone: the list is made when the tests are listed, before any audio is read.
std::vector<std::string> SongIds(bool withTutorial) {
    std::vector<std::string> ids, errors;
    if (auto text = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv"))
        for (const auto& row : levelgen::ReadDatabase(*text, errors))
            if (withTutorial || row.id != kTutorial) ids.push_back(row.id);
    return ids;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& i) {
    std::string name;
    for (char c : i.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class StillPlayer : public ::testing::TestWithParam<std::string> {};
class BuiltInPlayer : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(StillPlayer, IsStoppedBeforeThirtyPercentOfTheSong) {
    const Played p = Play(GetParam(), /*still=*/true, 1);
    EXPECT_EQ(p.lives, 0);
    EXPECT_LT(p.progress, 30) << "a player who never moves got this far";
}

TEST_P(BuiltInPlayer, GetsToTheEndOfTheSong) {
    const Played p = Play(GetParam(), /*still=*/false, 1);
    EXPECT_GE(p.progress, 99);
    EXPECT_GT(p.lives, 0);
}

INSTANTIATE_TEST_SUITE_P(Songs, StillPlayer, ::testing::ValuesIn(SongIds(false)), TestName);
INSTANTIATE_TEST_SUITE_P(Songs, BuiltInPlayer, ::testing::ValuesIn(SongIds(true)), TestName);
