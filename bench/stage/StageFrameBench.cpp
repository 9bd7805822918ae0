// One stage frame without drawing: 60 safe lines of 9 blocks (the game's own templates, with
// their animators and block logic), N moving bullets with circle colliders, and the avatar's
// body sweeping through them. Before timing, every frame's trigger pairs are checked against a
// brute-force test of the avatar (and of every gem body) against every collider.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"
#include "stage/obstacles/SafeLine.h"

namespace {

// A bullet flying straight and wrapping around the field, so the count stays fixed.
class BenchBullet : public engine::Component {
    ENGINE_COMPONENT(BenchBullet)
public:
    engine::Vec2 velocity;
    void FixedUpdate() override {
        engine::Vec3 p = transform().localPosition;
        p.x += velocity.x * engine::Time::FixedDeltaTime();
        p.y += velocity.y * engine::Time::FixedDeltaTime();
        if (p.x > 3.2f) p.x -= 6.4f;
        if (p.x < -3.2f) p.x += 6.4f;
        if (p.y > 6.5f) p.y -= 13;
        if (p.y < -6.5f) p.y += 13;
        transform().localPosition = p;
    }
};

class HitCounter : public engine::Component {
    ENGINE_COMPONENT(HitCounter)
public:
    long long hits = 0;
    void OnTriggerEnter2D(engine::Collider2D*) override { ++hits; }
};

// Sweeps the avatar across the field.
class Sweep : public engine::Component {
    ENGINE_COMPONENT(Sweep)
public:
    float phase = 0;
    void Update() override {
        float t = static_cast<float>(engine::Time::TimeSinceStart()) + phase;
        transform().localPosition = {2.6f * std::sin(t * 1.3f), -1.0f + 5.0f * std::sin(t * 0.7f), 0};
    }
};

ENGINE_REGISTER_COMPONENT(BenchBullet)
ENGINE_REGISTER_COMPONENT(HitCounter)
ENGINE_REGISTER_COMPONENT(Sweep)

struct Stage {
    std::unique_ptr<engine::testkit::Harness> harness;
    std::vector<engine::Collider2D*> bodyColliders;

    Stage(int bullets, int gemBodies) {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.audio = false;
        harness = std::make_unique<engine::testkit::Harness>(o);
        engine::Random::InitState(7);
        engine::Prefab line = engine::Resources::LoadTemplate("Prefabs/SafeLine");
        engine::Prefab block = engine::Resources::LoadTemplate("Prefabs/Block");
        for (int l = 0; l < 60; ++l) {
            // Held between the blocks' entrance and exit heights, so all 540 stay on the field.
            auto* lineObject =
                engine::World::Instantiate(line, engine::Vec3(0, -1.9f + 9.8f * l / 60.0f, 0), 0.0f);
            lineObject->GetComponent<SafeLine>()->Velocity = 0;
            for (int b = 0; b < 9; ++b) {
                auto* bo = engine::World::Instantiate(block, engine::Vec3(-2.4f + 0.6f * b, 0, 0), 0.0f,
                                                      &lineObject->transform);
                bo->transform.localPosition = {-2.4f + 0.6f * b, 0, 0};
                lineObject->GetComponent<SafeLine>()->Children.push_back(bo);
            }
        }
        for (int i = 0; i < bullets; ++i) {
            auto* go = engine::World::CreateGameObject("Bullet");
            go->tag = "Block";
            go->transform.localPosition = {engine::Random::Range(-3.0f, 3.0f),
                                           engine::Random::Range(-6.5f, 6.5f), 0};
            go->AddComponent<engine::CircleCollider2D>()->radius = 0.08f;
            float a = engine::Random::Range(0.0f, 6.283f);
            go->AddComponent<BenchBullet>()->velocity = engine::Vec2{std::cos(a), std::sin(a)} * 2.0f;
        }
        for (int i = 0; i <= gemBodies; ++i) {
            auto* go = engine::World::CreateGameObject(i == 0 ? "Avatar" : "GemBody");
            go->AddComponent<engine::CircleCollider2D>()->radius = i == 0 ? 0.15f : 0.2f;
            go->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
            go->AddComponent<HitCounter>();
            go->AddComponent<Sweep>()->phase = static_cast<float>(i) * 0.77f;
            bodyColliders.push_back(go->GetComponent<engine::Collider2D>());
        }
        harness->Step(2);
    }

    // The pairs the step found against the pairs of an exact test of every body against everything.
    bool PairsMatchBruteForce() const {
        std::set<std::pair<const void*, const void*>> found, expected;
        for (auto& [a, b] : engine::Physics2D::Overlaps()) found.insert({a, b});
        auto all = engine::World::FindObjectsOfType<engine::Collider2D>();
        for (auto* body : bodyColliders) {
            auto bs = body->WorldShape();
            for (auto* other : all) {
                if (other == body || !other->isActiveAndEnabled()) continue;
                if (!engine::physics::Overlap(bs, other->WorldShape())) continue;
                bool otherIsBody =
                    std::find(bodyColliders.begin(), bodyColliders.end(), other) != bodyColliders.end();
                if (otherIsBody) {
                    // Body pairs are kept once, lower proxy first.
                    auto* lo = body->proxy() < other->proxy() ? body : other;
                    auto* hi = lo == body ? other : body;
                    expected.insert({lo, hi});
                } else {
                    expected.insert({body, other});
                }
            }
        }
        return found == expected;
    }
};

void RunStage(benchmark::State& state, int gemBodies) {
    Stage stage(static_cast<int>(state.range(0)), gemBodies);
    // Hits match the reference, frame after frame, before anything is timed.
    for (int f = 0; f < 120; ++f) {
        stage.harness->Step(1);
        engine::Physics2D::Step(0);  // recomputes pairs on the moved positions without moving bodies
        if (!stage.PairsMatchBruteForce()) {
            state.SkipWithError("trigger pairs differ from the brute-force reference");
            return;
        }
    }
    for (auto _ : state) engine::Engine::RunFrame();
    const auto& s = engine::Physics2D::LastStats();
    state.counters["colliders"] = s.bodies + s.others;
    state.counters["grid"] = s.usedGrid ? 1 : 0;
    long long hits = 0;
    for (auto* b : stage.bodyColliders) hits += b->GetComponent<HitCounter>()->hits;
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_StageFrame(benchmark::State& state) { RunStage(state, 0); }
void BM_StageFrameWithGems(benchmark::State& state) { RunStage(state, 12); }

// The floor under a stage frame: N bullets moved and tested against the avatar in flat arrays,
// with no objects, components or colliders at all.
void BM_PlainDistanceLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<engine::Vec2> pos(n), vel(n);
    engine::Random::InitState(7);
    for (std::size_t i = 0; i < n; ++i) {
        pos[i] = {engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-6.5f, 6.5f)};
        float a = engine::Random::Range(0.0f, 6.283f);
        vel[i] = engine::Vec2{std::cos(a), std::sin(a)} * 2.0f;
    }
    const float dt = engine::Time::kFixedDeltaTime, reach = 0.15f + 0.08f;
    float t = 0;
    long long hits = 0;
    for (auto _ : state) {
        t += dt;
        engine::Vec2 avatar{2.6f * std::sin(t * 1.3f), -1.0f + 5.0f * std::sin(t * 0.7f)};
        for (std::size_t i = 0; i < n; ++i) {
            engine::Vec2 p = pos[i] + vel[i] * dt;
            if (p.x > 3.2f) p.x -= 6.4f;
            if (p.x < -3.2f) p.x += 6.4f;
            if (p.y > 6.5f) p.y -= 13;
            if (p.y < -6.5f) p.y += 13;
            pos[i] = p;
            hits += (p - avatar).SqrLength() <= reach * reach;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

}  // namespace

BENCHMARK(BM_PlainDistanceLoop)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrame)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(7500)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageFrameWithGems)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);
