// A whole autoplay run of a song with a fixed seed: every line's arrival at the beat line and every
// hit, in order, hash to one committed value, on the debug build with sanitizers and on the
// optimised build alike. A change of the value means the game plays differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "autoplay/AutoplayDirector.h"
#include "autoplay/RunRecord.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

namespace {

struct GoldenRun {
    const char* song;
    std::uint64_t seed;
    float clearance;     // the built-in player's; narrower than its own, it gets hit
    bool getsHit;        // the run must take hits, so the record holds them too
    const char* golden;  // RunRecord::Hash() of the run
};

void PrintTo(const GoldenRun& r, std::ostream* os) { *os << r.song << " seed " << r.seed; }

TEST(RunRecord, HashesWithTheStandardFnv1a) {
    const std::pair<const char*, std::uint64_t> vectors[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (auto [text, hash] : vectors) EXPECT_EQ(RunRecord::Fnv1a(text), hash) << '"' << text << '"';
}

class Determinism : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(Determinism, AWholeAutoplayRunHashesToItsGoldenValue) {
    const GoldenRun& run = GetParam();
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.seed = run.seed;
    engine::testkit::Harness h(o);
    const auto build = engine::SceneManager::BuildList();
    ASSERT_FALSE(build.empty());
    ASSERT_EQ(engine::SceneManager::LoadSceneNow(build.front()), "");
    auto* director = engine::World::CreateGameObject("AutoplayDirector")->AddComponent<AutoplayDirector>();
    director->songId = run.song;
    director->contentDir = RAVLUNE_CONTENT_DIR;
    director->clearance = run.clearance;
    // The song is among the resources: nothing waits for another thread, so game time bounds the run.
    ASSERT_TRUE(h.StepUntil([&] { return director->Finished(); }, 60 * 60 * 10,
                            [&] { return director->WaitingForWorkers(); }, engine::testkit::kWorkerDeadline))
        << "the run did not end";
    ASSERT_EQ(director->ExitCode(), 0);

    const std::string record = std::string(RAVLUNE_RUN_RECORD_DIR) + "/" + run.song + "-seed" +
                               std::to_string(run.seed) + ".run.txt";
    std::ofstream(record) << RunRecord::Text();
    EXPECT_GT(RunRecord::Events(), 50) << "a whole song has many lines";
    EXPECT_EQ(RunRecord::Text().find("\nhit ") != std::string::npos, run.getsHit);
    EXPECT_EQ(RunRecord::Hash(), run.golden)
        << "The autoplay run of " << run.song << " with seed " << run.seed << " now hashes to "
        << RunRecord::Hash() << ".\nIf the game is meant to play differently now, put that value in the"
        << " table of tests/game/determinism/AutoplayDeterminismTest.cpp (the release and the dev build"
        << " must agree on it). The run's record is " << record << "; diff it with the record of"
        << " another build or of the previous commit to see what moved.";
}

INSTANTIATE_TEST_SUITE_P(Songs, Determinism,
                         ::testing::Values(GoldenRun{"sg03-tidalrush", 7, -1, false, "815179a5bf5f7970"},
                                           GoldenRun{"sg01-firstlight", 7, 0.25f, true, "5672c6027289e64e"}));

}  // namespace
