// A whole song played headless by the built-in player, without drawing: how many times faster
// than real time the game runs a level (start-up excluded).
#include <benchmark/benchmark.h>

#include <chrono>

#include "autoplay/AutoplayDirector.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/loop/Engine.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "songs/AudioManager.h"

using namespace engine;

static void BM_PlayWholeSong(benchmark::State& state) {
    double songSeconds = 0, wall = 0;
    for (auto _ : state) {
        testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        testkit::Harness h(o);
        if (!SceneManager::LoadSceneNow("Boot").empty()) {
            state.SkipWithError("no start scene");
            return;
        }
        auto* director = World::CreateGameObject("Director")->AddComponent<AutoplayDirector>();
        director->songId = "sg03-tidalrush";
        director->contentDir = RAVLUNE_CONTENT_DIR;
        // Start-up and loading are not the level: time from the first drag to the result.
        h.StepUntil(
            [] {
                auto* c = World::FindObjectOfType<GameplayController>();
                return c && c->IsGameStarted;
            },
            60 * 60);
        auto t0 = std::chrono::steady_clock::now();
        std::int64_t frames = 0;
        while (!director->Finished() && frames < 60LL * 60 * 10) {
            if (!Engine::RunFrame()) break;
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        songSeconds += static_cast<double>(frames) / 60.0;
    }
    state.counters["x_real_time"] = songSeconds / wall;
    state.counters["song_s"] = songSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayWholeSong)->Unit(benchmark::kSecond)->Iterations(1);
