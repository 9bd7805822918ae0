// The stage at the busiest moment of a real second timeline (Copper Horizon, every hazard as an
// experienced player meets it), with 5,000 more bullets flying over the field: one frame without
// drawing, and one frame drawn with the software renderer at the window's and at the phone's
// size. The game is booted headless, the song fetched from the content server and played by the
// built-in player up to a second before that moment; from there the avatar sweeps the field (the
// built-in player's own thinking is not the game's cost) and every timed frame is a real one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ContentServer.h"
#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayDirector.h"
#include "core/GameContext.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "songs/download/ContentSettings.h"
#include "stage/bullets/Bullet.h"
#include "stage/player/PlayerControl.h"

namespace {

constexpr int kExtraBullets = 5000;
constexpr const char* kSong = "sg05-copperhorizon";

// Keeps an extra bullet on the field, so their number holds while they fly.
class WrapOnField : public engine::Component {
    ENGINE_COMPONENT(WrapOnField)
public:
    void FixedUpdate() override {
        engine::Vec3 p = transform().localPosition;
        if (p.x > 3.2f) p.x -= 6.4f;
        if (p.x < -3.2f) p.x += 6.4f;
        if (p.y > 6.5f) p.y -= 13;
        if (p.y < -6.5f) p.y += 13;
        transform().localPosition = p;
    }
};

// Moves the avatar's target along a sweep of the field.
class SweepAvatar : public engine::Component {
    ENGINE_COMPONENT(SweepAvatar)
public:
    void Update() override {
        auto* avatar = engine::World::FindObjectOfType<Ravlune::Player::PrimaryControl>();
        if (!avatar) return;
        const float t = static_cast<float>(engine::Time::TimeSinceStart());
        avatar->buffer = {2.4f * std::sin(t * 1.3f), -3.0f + 2.5f * std::sin(t * 0.7f)};
    }
};

ENGINE_REGISTER_COMPONENT(WrapOnField)
ENGINE_REGISTER_COMPONENT(SweepAvatar)

// What the stage holds of the second timeline and its hazards at this moment.
int Busy() { return static_cast<int>(engine::World::FindGameObjectsWithTag("Block").size()); }

struct Run {
    std::unique_ptr<engine::testkit::Harness> harness;
    std::unique_ptr<contentserver::ContentServer> server;
    std::string error;

    Run(int width, int height, bool draw) {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.seed = 11;
        o.width = width;
        o.height = height;
        o.audio = false;
        harness = std::make_unique<engine::testkit::Harness>(o);
        if (draw) engine::GraphicsSystem::Install();
        server = std::make_unique<contentserver::ContentServer>(RAVLUNE_CONTENT_DIR);
        if (!server->Start(0, error)) return;
        download::SetContentBaseUrlForThisRun(server->BaseUrl());
        if (!engine::SceneManager::LoadSceneNow("Boot").empty()) {
            error = "the game does not boot";
            return;
        }
        harness->Step();
        auto* profile = Ravlune::Components::Profile::Current();
        profile->IsFirstTime = false;
        profile->UserProgression = 30;
        profile->Save();
        auto* director = engine::World::CreateGameObject("Director")->AddComponent<AutoplayDirector>();
        director->songId = kSong;
        if (!harness->StepUntil(
                [] {
                    auto* c = engine::World::FindObjectOfType<GameplayController>();
                    return c && c->IsGameStarted;
                },
                engine::testkit::kWorkerDeadline))
            error = "the song did not start";
        if (auto* gm = GameContext::State()) gm->GodMode = true;  // the extra bullets do not end the run
    }
    ~Run() {
        download::SetContentBaseUrlForThisRun("");
        if (server) server->Stop();
    }

    BeatsController2* Second() {
        auto* c = engine::World::FindObjectOfType<GameplayController>();
        return c ? c->BeatsController2.Get() : nullptr;
    }

    // Plays on until the second timeline's clock reaches `clock` (or its timeline ends when
    // `clock` is negative), returning the clock at which the stage was busiest.
    float PlayTo(float clock) {
        float busiest = 0;
        int most = -1;
        for (int frame = 0; frame < 60 * 60 * 5; ++frame) {
            BeatsController2* s = Second();
            if (!s) break;
            if (clock >= 0 && s->Timer() >= clock) break;
            if (clock < 0 && s->CurrentIndex() >= static_cast<int>(s->Timeline().size()) && Busy() == 0)
                break;
            if (int n = Busy(); n > most) {
                most = n;
                busiest = s->Timer();
            }
            harness->Step(1);
        }
        return busiest;
    }

    void AddBullets(int count) {
        engine::Prefab bullet = engine::Resources::LoadTemplate("Prefabs/Bullet");
        engine::Random::InitState(7);
        for (int i = 0; i < count; ++i) {
            engine::Vec3 at{engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-6.5f, 6.5f), 0};
            engine::GameObject* b =
                engine::World::Instantiate(bullet, at, engine::Random::Range(0.0f, 360.0f));
            b->GetComponent<Bullet>()->Speed = 2;
            b->AddComponent<WrapOnField>();
        }
        // From here the avatar sweeps; the built-in player's planning is not part of a stage frame.
        for (auto* a : engine::World::FindObjectsOfType<Autoplay>()) engine::World::Destroy(a);
        engine::World::CreateGameObject("Sweep")->AddComponent<SweepAvatar>();
        harness->Step(1);
    }
};

// The clock of the busiest moment, found once by playing the timeline through.
float BusiestClock() {
    static float clock = -1;
    if (clock < 0) {
        Run scout(540, 960, false);
        clock = scout.error.empty() ? scout.PlayTo(-1) : 0;
    }
    return clock;
}

void StageFrame(benchmark::State& state, int width, int height, bool draw, int extra) {
    const float busiest = BusiestClock();
    Run run(width, height, draw);
    if (!run.error.empty() || busiest <= 0) {
        state.SkipWithError(run.error.empty() ? "no busy moment found" : run.error.c_str());
        return;
    }
    run.PlayTo(std::max(0.0f, busiest - 1));
    const int timeline = Busy();
    run.AddBullets(extra);
    double slowest = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (draw) engine::Engine::Headless()->RequestPicture();
        engine::Engine::RunFrame();
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The timed frames' last picture, for comparing looks between builds (same seed, same frame).
    if (const char* dir = std::getenv("RAVLUNE_BENCH_PICTURES"); dir && draw) {
        engine::Engine::RequestScreenshot(std::string(dir) + "/second-timeline-" + std::to_string(width) +
                                          "-" + std::to_string(extra) + ".png");
        engine::Engine::Headless()->RequestPicture();
        engine::Engine::RunFrame();
    }
    state.counters["slowestMs"] = slowest;
    state.counters["secondTimelineHazards"] = timeline;
    state.counters["bullets"] = static_cast<double>(engine::World::FindObjectsOfType<Bullet>().size());
    state.counters["clock"] = BusiestClock();
}

void BM_BusiestSecondTimelineFrame(benchmark::State& state) {
    StageFrame(state, 540, 960, false, static_cast<int>(state.range(0)));
}
void BM_BusiestSecondTimelineFrameDrawn(benchmark::State& state) {
    StageFrame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true,
               static_cast<int>(state.range(2)));
}

}  // namespace

// Two seconds of play around the busiest moment: 120 frames, each timed on its own.
BENCHMARK(BM_BusiestSecondTimelineFrame)
    ->Arg(0)
    ->Arg(kExtraBullets)
    ->Iterations(120)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusiestSecondTimelineFrameDrawn)
    ->Args({540, 960, 0})
    ->Args({540, 960, kExtraBullets})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, kExtraBullets})
    ->Iterations(120)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
