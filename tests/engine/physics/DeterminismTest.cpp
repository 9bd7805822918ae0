// The same scene and seed give the same trigger events in the same order, run after run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"

namespace {

// Folds each trigger event into one running hash, so two runs can be compared by a single number.
// EventHash builds a scene of random circles and falling boxes from a seed, steps it and returns
// the hash. The hash is static and shared by all recorders, so it has to be reset before each run.
struct Recorder : engine::Component {
    ENGINE_COMPONENT(Recorder)
public:
    static inline std::uint64_t hash = 1469598103934665603ull;
    // The multiplication after each xor makes the result depend on the order of the values, not
    // just on which ones came. Unsigned overflow wraps, as the language defines.
    static void Mix(std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; }
    int id = 0;
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        Mix(static_cast<std::uint64_t>(engine::Time::FixedStepCount()));
        Mix(static_cast<std::uint64_t>(id));
        // The offset keeps the other body's id from mixing in as the same value as an equal own
        // id.
        if (auto* r = other->GetComponent<Recorder>()) Mix(static_cast<std::uint64_t>(r->id) + 7777);
    }
    void OnTriggerExit2D(engine::Collider2D*) override { Mix(static_cast<std::uint64_t>(id) * 31 + 1); }
};
ENGINE_REGISTER_COMPONENT(Recorder)

std::uint64_t EventHash(std::uint64_t seed) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    o.seed = seed;
    engine::testkit::Harness h(o);
    Recorder::hash = 1469598103934665603ull;
    engine::Random::InitState(seed);
    int id = 0;
    for (int i = 0; i < 400; ++i) {
        auto* go = engine::World::CreateGameObject("Other");
        // Values in a braced list are evaluated left to right, so x draws from the generator
        // before y on every compiler.
        go->transform.localPosition = {engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-6.0f, 6.0f),
                                       0};
        go->AddComponent<engine::CircleCollider2D>()->radius = engine::Random::Range(0.05f, 0.3f);
        // Ids run from 1 to 400 here and on to 406 for the boxes, so each recorder is distinct
        // within a run.
        go->AddComponent<Recorder>()->id = ++id;
    }
    for (int i = 0; i < 6; ++i) {
        auto* go = engine::World::CreateGameObject("Gem");
        go->transform.localPosition = {engine::Random::Range(-2.0f, 2.0f), 4, 0};
        go->AddComponent<engine::BoxCollider2D>()->size = {0.3f, 0.3f};
        auto* b = go->AddComponent<engine::Rigidbody2D>();
        b->gravityScale = 0.7f;
        b->drag = 2.8f;
        b->velocity = {engine::Random::Range(-5.0f, 5.0f), engine::Random::Range(-2.0f, 8.0f)};
        go->AddComponent<Recorder>()->id = ++id;
    }
    h.Step(240);
    return Recorder::hash;
}

TEST(Determinism, SameSeedSameEventsDifferentSeedDifferent) {
    std::uint64_t a = EventHash(11), b = EventHash(11), c = EventHash(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // If nothing had touched, the hash would still be its starting value and the equality above
    // would pass for no reason.
    EXPECT_NE(a, 1469598103934665603ull) << "events happened";
}

}  // namespace
