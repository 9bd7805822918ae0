// Trigger pairs through the loop: enter once until parted, exit on parting, a switched-off
// collider leaving its pairs at once, no pairs without a body, and the grid agreeing with the
// plain loop.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"

namespace {

// Counts the trigger callbacks its own object receives, so a test can put one on each side of a
// pair and check the two sides apart. The names in order show the sequence in which the others
// were met.
struct Events : engine::Component {
    ENGINE_COMPONENT(Events)
public:
    int enters = 0, exits = 0;
    bool switchOffOther = false;
    std::vector<std::string> order;
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        ++enters;
        order.push_back(other->gameObject()->name);
        // Switches the other collider off while the step is still handing out callbacks, before
        // that collider's own side may have been told.
        if (switchOffOther) other->SetEnabled(false);
    }
    void OnTriggerExit2D(engine::Collider2D*) override { ++exits; }
};
ENGINE_REGISTER_COMPONENT(Events)

class Trigger : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each gets its own harness before its body
    // creates objects. The lambda runs at once, because the options must be filled in before the
    // harness is constructed from them.
    engine::testkit::Harness h{[] {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.audio = false;
        return o;
    }()};

    // The moving side of a pair: a circle with a kinematic body, which the tests place by writing
    // its position directly.
    engine::GameObject* Body(engine::Vec2 at, float r = 0.5f) {
        auto* go = engine::World::CreateGameObject("Body");
        go->transform.localPosition = at;
        go->AddComponent<engine::CircleCollider2D>()->radius = r;
        go->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        go->AddComponent<Events>();
        return go;
    }
    // A collider without a body, so it can pair with a Body but not with another Box. The default
    // size reaches 0.5 to each side of its position.
    engine::GameObject* Box(const char* name, engine::Vec2 at, engine::Vec2 size = {1, 1}) {
        auto* go = engine::World::CreateGameObject(name);
        go->transform.localPosition = at;
        go->AddComponent<engine::BoxCollider2D>()->size = size;
        go->AddComponent<Events>();
        return go;
    }
};

TEST_F(Trigger, EntersOnceUntilPartedThenExits) {
    auto* body = Body({0, 0});
    // The box spans x 0.3 to 1.3 and the circle reaches 0.5, so they overlap by 0.2 from the first
    // step.
    auto* box = Box("Box", {0.8f, 0});
    h.Step(1);
    auto* e = body->GetComponent<Events>();
    EXPECT_EQ(e->enters, 1);
    EXPECT_EQ(box->GetComponent<Events>()->enters, 1) << "both sides hear of it";
    // The overlap lasts through five more steps, and a lasting pair must not be announced again.
    h.Step(5);
    EXPECT_EQ(e->enters, 1);
    // The circle now spans 4.5 to 5.5, clear of the box's right edge at 1.3.
    body->transform.localPosition = {5, 0, 0};
    h.Step(1);
    EXPECT_EQ(e->exits, 1);
    // Parting must have forgotten the pair, or coming back would not count as a second enter.
    body->transform.localPosition = {0, 0, 0};
    h.Step(1);
    EXPECT_EQ(e->enters, 2);
}

TEST_F(Trigger, CollidersWithoutBodiesNeverPair) {
    Box("A", {0, 0});
    // The boxes span -0.5 to 0.5 and -0.3 to 0.7, so they do overlap and only the lack of a body
    // keeps them from pairing.
    auto* b = Box("B", {0.2f, 0});
    h.Step(3);
    EXPECT_EQ(b->GetComponent<Events>()->enters, 0);
    EXPECT_TRUE(engine::Physics2D::Overlaps().empty());
}

TEST_F(Trigger, SwitchedOffLeavesAtOnceAndReentersWhenBack) {
    auto* body = Body({0, 0});
    auto* box = Box("Box", {0.5f, 0});
    h.Step(1);
    auto* c = box->GetComponent<engine::Collider2D>();
    // The pair must go within this call: the check below runs before any further step.
    c->SetEnabled(false);
    EXPECT_TRUE(engine::Physics2D::Overlaps().empty());
    h.Step(2);
    c->SetEnabled(true);
    h.Step(1);
    // One enter came from the first step and one from the step after the collider was switched on
    // again.
    EXPECT_EQ(body->GetComponent<Events>()->enters, 2);
    box->SetActive(false);
    EXPECT_TRUE(engine::Physics2D::Overlaps().empty()) << "its object switched off too";
}

TEST_F(Trigger, ColliderSwitchedOffInACallbackGetsNoMoreCallbacksThisStep) {
    auto* body = Body({0, 0});
    body->GetComponent<Events>()->switchOffOther = true;
    // First spans x -0.2 to 0.8 and Second -0.8 to 0.2, so both touch the circle at the origin and
    // both pairs arise in the same step.
    auto* a = Box("First", {0.3f, 0});
    auto* b = Box("Second", {-0.3f, 0});
    h.Step(1);
    // Switching First off inside the callback must not cost Second its turn, so both names are
    // expected.
    EXPECT_EQ(body->GetComponent<Events>()->order, (std::vector<std::string>{"First", "Second"}))
        << "in switch-on order";
    EXPECT_EQ(a->GetComponent<Events>()->enters, 0) << "switched off by the body's callback before its own";
    EXPECT_EQ(b->GetComponent<Events>()->enters, 0);
    EXPECT_TRUE(engine::Physics2D::Overlaps().empty());
}

// The gem spans -0.5 to 0.5 and the wall 0 to 1. Nothing moves between the two steps, so adding
// the body alone has to make a collider that was already stepped search again.
TEST_F(Trigger, BodyAddedLaterMakesItsCollidersLookForPairs) {
    auto* go = Box("Gem", {0, 0});
    Box("Wall", {0.5f, 0});
    h.Step(1);
    EXPECT_EQ(go->GetComponent<Events>()->enters, 0);
    go->AddComponent<engine::Rigidbody2D>()->gravityScale = 0;
    h.Step(1);
    EXPECT_EQ(go->GetComponent<Events>()->enters, 1);
}

TEST_F(Trigger, GridFindsTheSamePairsAsThePlainLoop) {
    engine::Random::InitState(3);
    for (int i = 0; i < 1500; ++i) {
        auto* go = engine::World::CreateGameObject("Bullet");
        go->transform.localPosition = {engine::Random::Range(-4.0f, 4.0f), engine::Random::Range(-9.0f, 9.0f),
                                       0};
        go->transform.localRotation = engine::Random::Range(0.0f, 90.0f);
        // Two in three are circles, which gives 1000 circles and 500 thin boxes whose rotation
        // matters to the result.
        if (i % 3)
            go->AddComponent<engine::CircleCollider2D>()->radius = engine::Random::Range(0.05f, 0.6f);
        else
            go->AddComponent<engine::BoxCollider2D>()->size = {engine::Random::Range(0.1f, 3.0f), 0.2f};
    }
    for (int i = 0; i < 40; ++i)
        Body({engine::Random::Range(-4.0f, 4.0f), engine::Random::Range(-9.0f, 9.0f)}, 0.3f);
    h.Step(1);
    auto pairs = [] {
        // A set makes the order of discovery irrelevant, but each pair keeps its order: the two
        // searches must also agree on which collider comes first.
        std::set<std::pair<void*, void*>> s;
        for (auto& [a, b] : engine::Physics2D::Overlaps()) s.insert({a, b});
        return s;
    };
    int saved = engine::Physics2D::gridThreshold;
    // A threshold of about a billion keeps these 1540 colliders on the plain loop, and zero
    // further down forces the grid. The usedGrid checks prove that each path really ran.
    engine::Physics2D::gridThreshold = 1 << 30;
    // Stepping by zero time leaves the positions alone, so both searches see the same scene.
    engine::Physics2D::Step(0);
    auto plain = pairs();
    EXPECT_FALSE(engine::Physics2D::LastStats().usedGrid);
    engine::Physics2D::gridThreshold = 0;
    engine::Physics2D::Step(0);
    auto grid = pairs();
    EXPECT_TRUE(engine::Physics2D::LastStats().usedGrid);
    // The threshold is static and would otherwise carry over into later tests.
    engine::Physics2D::gridThreshold = saved;
    // Guards against two empty sets passing as equal.
    EXPECT_GT(plain.size(), 20u);
    EXPECT_EQ(plain, grid);
}

// The step reads colliders through its own side table and places top-level circles inline; the
// pairs must stay those of an exact test of every body against every switched-on collider while
// colliders are switched off in the middle of the list, moved, turned, scaled and resized.
TEST_F(Trigger, PairsMatchAnExactTestThroughSwitchOffsMovesAndChanges) {
    engine::Random::InitState(11);
    std::vector<engine::Collider2D*> others;
    auto* holder = engine::World::CreateGameObject("Holder");
    for (int i = 0; i < 600; ++i) {
        // A quarter of the colliders, 150 of 600, hang under the holder, so moving it shifts them
        // without touching their own transforms.
        bool child = i % 4 == 1;
        auto* go = engine::World::CreateGameObject("Other", child ? &holder->transform : nullptr);
        go->transform.localPosition = {engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-5.0f, 5.0f),
                                       0};
        go->transform.localRotation = engine::Random::Range(0.0f, 360.0f);
        // The two axes are scaled separately, so circles are tested under uneven scale as well.
        go->transform.localScale = {engine::Random::Range(0.5f, 2.0f), engine::Random::Range(0.5f, 2.0f), 1};
        engine::Collider2D* c;
        if (i % 5 == 4) {
            c = go->AddComponent<engine::BoxCollider2D>();
        } else {
            auto* circle = go->AddComponent<engine::CircleCollider2D>();
            circle->radius = engine::Random::Range(0.05f, 0.4f);
            c = circle;
        }
        c->offset = {engine::Random::Range(-0.3f, 0.3f), engine::Random::Range(-0.3f, 0.3f)};
        others.push_back(c);
    }
    std::vector<engine::Collider2D*> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back(Body({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-5.0f, 5.0f)}, 0.6f)
                             ->GetComponent<engine::Collider2D>());
    // The reference answer, with the body first in each pair as the comparison needs. It holds no
    // pairs between two bodies, so one reported by Overlaps would fail the test too.
    auto exact = [&] {
        std::set<std::pair<void*, void*>> s;
        for (auto* b : bodies)
            for (auto* o : others)
                if (o->isActiveAndEnabled() && engine::physics::Overlap(b->WorldShape(), o->WorldShape()))
                    s.insert({b, o});
        return s;
    };
    auto found = [] {
        std::set<std::pair<void*, void*>> s;
        for (auto& [a, b] : engine::Physics2D::Overlaps()) s.insert({a, b});
        return s;
    };
    const int saved = engine::Physics2D::gridThreshold;
    for (int round = 0; round < 6; ++round) {
        // Round r toggles the indices that leave r when divided by 7. Six rounds give six separate
        // groups, so no collider is toggled twice and those switched off stay off.
        for (std::size_t i = static_cast<std::size_t>(round); i < others.size(); i += 7)
            others[i]->SetEnabled(!others[i]->enabled());
        // The starts 0, 3, 6, 9, 12 and 15 fall in different groups of 11, so each collider is
        // changed at most once, and switched-off ones are changed as well.
        for (std::size_t i = static_cast<std::size_t>(round) * 3; i < others.size(); i += 11) {
            auto& t = others[i]->transform();
            t.localPosition.x += 0.37f;
            t.localRotation += 25;
            t.localScale.y *= 1.1f;
            if (auto* circle = dynamic_cast<engine::CircleCollider2D*>(others[i])) circle->radius *= 1.2f;
        }
        holder->transform.localPosition = {0.1f * static_cast<float>(round),
                                           -0.2f * static_cast<float>(round), 0};
        holder->transform.localRotation = 10.0f * static_cast<float>(round);
        // All bodies shift by the same amount, so they keep their distances to one another while
        // passing over other colliders.
        for (auto* b : bodies) b->transform().localPosition.y += 0.5f;
        // Even rounds take the plain loop and odd rounds the grid, so each path has to cope with
        // changes made since the other ran.
        engine::Physics2D::gridThreshold = round % 2 ? 0 : 1 << 30;
        engine::Physics2D::Step(0);
        auto expected = exact();
        EXPECT_EQ(found(), expected) << "round " << round;
        EXPECT_GT(expected.size(), 3u) << "round " << round << ": the case must have pairs to compare";
    }
    engine::Physics2D::gridThreshold = saved;
}

}  // namespace
