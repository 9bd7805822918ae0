// Every bullet of Copper Horizon's second timeline that reaches the avatar's circle hits it, in
// the physics step it gets there, and no other bullet does: the game's collision (the broad
// phase, the pairs, the trigger, the hit switching the bullet off) against a plain distance check
// of every bullet in every physics step, while the avatar sweeps the field for the whole timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "../stage/StageWorld.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "stage/bullets/Bullet.h"
#include "stage/player/PlayerControl.h"
#include "stage/rehearsal/RehearsalTimeline.h"
#include "stage/spawn/Note2.h"

namespace {

// Runs in every physics step after the objects have moved and before the physics looks at them:
// judges the step before by the hits it left, then notes which bullets overlap the avatar now.
class HitCheck : public engine::Component {
    ENGINE_COMPONENT(HitCheck)
public:
    engine::Ref<engine::GameObject> avatar;
    int expected = 0, hits = 0;
    std::ostringstream errors;

    void Start() override { StartCoroutine(Watch()); }

private:
    engine::Routine Watch() {
        while (true) {
            co_await engine::WaitForFixedUpdate();
            Judge();
            Look();
        }
    }

    static bool On(engine::Collider2D* c) {
        return c && c->enabled() && c->gameObject()->activeInHierarchy();
    }

    // A hit switches the bullet's collider off: exactly the bullets that newly overlapped.
    void Judge() {
        for (auto& [handle, wasOn] : before_) {
            auto* c = engine::Ref<engine::Collider2D>::FromHandle(handle).Get();
            const bool hit = wasOn && c && !c->enabled();
            const bool due = entering_.count(handle) > 0;
            hits += hit;
            if (hit != due)
                errors << "step " << engine::Time::FrameCount() << ": a bullet "
                       << (due ? "reached" : "did not reach") << " the avatar and "
                       << (hit ? "hit it" : "did not hit it") << "\n";
        }
    }

    void Look() {
        // Only bullets are judged: the other hazards step aside.
        for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("Block"))
            if (!go->GetComponent<Bullet>())
                if (auto* c = go->GetComponent<engine::Collider2D>()) c->SetEnabled(false);
        engine::GameObject* me = avatar.Get();
        auto* mine = me ? me->GetComponent<engine::Collider2D>() : nullptr;
        const bool open = On(mine);
        engine::physics::WorldShape a = open ? mine->WorldShape() : engine::physics::WorldShape{};
        std::unordered_set<engine::Handle> touching;
        before_.clear();
        entering_.clear();
        for (Bullet* b : engine::World::FindObjectsOfType<Bullet>()) {
            auto* c = b->GetComponent<engine::Collider2D>();
            if (!c) continue;
            before_[c->handle()] = On(c);
            if (!open || !On(c)) continue;
            const engine::physics::WorldShape s = c->WorldShape();
            const float reach = a.radius + s.radius;
            if ((a.center - s.center).SqrLength() > reach * reach) continue;
            touching.insert(c->handle());
            if (!touching_.count(c->handle())) entering_.insert(c->handle());
        }
        expected += static_cast<int>(entering_.size());
        touching_ = std::move(touching);
    }

    std::unordered_map<engine::Handle, bool> before_;  // each bullet's collider, on or off
    std::unordered_set<engine::Handle> touching_, entering_;
};
ENGINE_REGISTER_COMPONENT(HitCheck)

TEST(SecondTimelineHits, EveryBulletThatReachesTheAvatarHitsItAndNoOther) {
    StageWorld w({.scene = ""});
    w.game()->TargetSceneName = "Song05";
    w.game()->GodMode = true;                                       // the run goes on whatever hits it
    Ravlune::Components::Profile::Current()->UserProgression = 30;  // every hazard as written
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("InGame"), "");
    for (auto* r : engine::World::FindObjectsOfType<RehearsalTimeline>()) r->SetEnabled(false);
    w.Step(1);
    GameplayController* g = w.controller();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->BeatsController2);
    BeatsController2* second = g->BeatsController2.Get();
    // Straight to a second before the timeline's first release.
    w.game()->TimeStamp = second->ReleaseTime(*second->Timeline().front().Get()) - 1;
    w.EnableInput();
    g->StartGame();
    auto* avatar = w.player()->GetComponent<Ravlune::Player::PrimaryControl>();
    // No shield after a hit, so every bullet that comes is judged.
    g->Player = {};
    auto* check = engine::World::CreateGameObject("HitCheck")->AddComponent<HitCheck>();
    check->avatar = w.player();

    const int count = static_cast<int>(second->Timeline().size());
    for (int frame = 0; frame < 60 * 120; ++frame) {
        const float t = static_cast<float>(frame) / 60;
        // Towards the nearest bullet, aimed a little to one side or the other, so that some
        // bullets pass just inside the avatar's circle and some just outside it.
        engine::Vec2 me = w.player()->transform.position().xy(), aim = me;
        float nearest = INFINITY;
        for (Bullet* b : engine::World::FindObjectsOfType<Bullet>()) {
            auto* c = b->GetComponent<engine::Collider2D>();
            engine::Vec2 p = b->transform().position().xy();
            if (!c || !c->enabled() || std::fabs(p.x) > 2.8f || std::fabs(p.y) > 5.5f) continue;
            if ((p - me).Length() < nearest) {
                nearest = (p - me).Length();
                aim = p;
            }
        }
        avatar->buffer = aim + engine::Vec2{0.35f * std::sin(t * 7.0f), 0.35f * std::cos(t * 5.0f)};
        w.Step(1);
        if (second->CurrentIndex() >= count && engine::World::FindObjectsOfType<Bullet>().empty()) break;
    }
    EXPECT_EQ(second->CurrentIndex(), count) << "the whole timeline was played";
    EXPECT_EQ(check->errors.str(), "");
    EXPECT_EQ(check->hits, check->expected);
    EXPECT_GE(check->hits, 50) << "the avatar meets many bullets";
}

}  // namespace
