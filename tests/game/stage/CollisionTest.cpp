// Contacts by tag through the engine's physics: hits with invincibility, safe lines, splitters
// and gems.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/obstacles/Splitter.h"
#include "stage/player/PlayerCollisionHandle.h"

namespace {

// Places blocks, gems and lines on or just above the avatar and steps the physics until they
// touch, then reads the outcome from the model, the game state and the colliders. A new scene
// starts shielded, so tests of hits and crossings first wait for the shield to drop. Falling lines
// get their velocity after spawning and are stepped until they begin to fade, which marks the
// crossing.
PlayerCollisionHandle* Handle(StageWorld& w) { return w.player()->GetComponent<PlayerCollisionHandle>(); }

// After the scene's opening shield has worn off.
void SettleShield(StageWorld& w) {
    // The opening shield lasts 1.5 s, so 1.6 s clears it with a small margin. Without the wait, a
    // test could mistake a contact ignored under the shield for a failure.
    w.StepSeconds(1.6f);
    ASSERT_FALSE(Handle(w)->Invincible());
}

// A positive dy puts the object above the avatar, where a negative Velocity brings it down onto
// it.
engine::Vec3 At(StageWorld& w, float dy = 0) {
    engine::Vec3 p = w.player()->transform.position();
    return {p.x, p.y + dy, 0};
}

TEST(Collision, SceneOpensShieldedForOneAndAHalfSeconds) {
    StageWorld w;
    auto* h = Handle(w);
    EXPECT_TRUE(h->Invincible());
    EXPECT_TRUE(h->ShieldVisual->activeSelf());
    w.StepSeconds(1.6f);
    EXPECT_FALSE(h->Invincible());
    EXPECT_FALSE(h->ShieldVisual->activeSelf());
}

TEST(Collision, BlockHitsOnceThenShieldsAndIgnoresGems) {
    StageWorld w;
    SettleShield(w);
    engine::GameObject* block = w.Spawn("Prefabs/Block", At(w));
    // The controller records the name of the object that was hit, so a distinct name proves which
    // one it was.
    block->name = "Wall";
    w.Step(2);
    EXPECT_EQ(w.model()->Life, 4);
    EXPECT_EQ(w.controller()->LastObstacle, "Wall");
    EXPECT_FALSE(block->GetComponent<engine::Collider2D>()->enabled())
        << "the same obstacle never hits twice";
    EXPECT_TRUE(Handle(w)->Invincible());
    EXPECT_TRUE(Handle(w)->ShieldVisual->activeSelf());

    // A Ref is held because it turns false once the gem is destroyed, which lets the test tell a
    // collected gem from one that stayed.
    engine::Ref<engine::GameObject> gem = w.Spawn("Prefabs/Gem", At(w));
    w.Step(10);
    EXPECT_TRUE(gem) << "a gem touched while invincible stays";
    EXPECT_EQ(w.model()->CollectedGems(), 0);

    // The gem has been overlapping since it was spawned, so it must be picked up when the shield
    // drops, without a fresh approach.
    w.StepSeconds(1.5f);
    EXPECT_FALSE(Handle(w)->Invincible());
    w.Step(2);
    EXPECT_FALSE(gem) << "collected once the shield is down";
    EXPECT_EQ(w.model()->CollectedGems(), 1);
    EXPECT_EQ(w.model()->Life, 4) << "the old block still overlaps but its collider is off";
}

TEST(Collision, MirrorHitsCostNoLife) {
    StageWorld w;
    SettleShield(w);
    // The flag is set on the player's own handler, so the one difference from an ordinary hit is
    // the lost life; the shield still rises.
    Handle(w)->IsMirror = true;
    w.Spawn("Prefabs/Block", At(w));
    w.Step(2);
    EXPECT_EQ(w.model()->Life, 5);
    EXPECT_TRUE(Handle(w)->Invincible());
}

TEST(Collision, CrossingALineScoresAndRecordsTheCheckpoint) {
    StageWorld w;
    SettleShield(w);
    engine::GameObject* go = w.Spawn("Prefabs/SafeLine", At(w, 0.5f));
    auto* line = go->GetComponent<SafeLine>();
    line->Index = 41;
    line->IsTheLast = true;
    line->TimeStamp = 12.5f;
    line->Velocity = -6;
    ASSERT_TRUE(w.harness().StepUntil([&] { return line->IsFading(); }, 60));
    EXPECT_EQ(w.model()->Score(), 1);
    // The checkpoint points one past the crossed line, 41 + 1 = 42, while the time stamp is taken
    // over unchanged.
    EXPECT_EQ(w.game()->BeatControllerIndex, 42);
    EXPECT_FLOAT_EQ(w.game()->TimeStamp, 12.5f);
    EXPECT_FALSE(go->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(w.model()->Life, 5);
}

TEST(Collision, MissedSplitterCostsAHitAndSplits) {
    StageWorld w;
    SettleShield(w);
    engine::log::StartCapture();
    engine::GameObject* go = w.Spawn("Prefabs/SafeLineSplit", At(w, 0.5f));
    // With the splitter moved aside, the line arrives with it uncollected. That costs one life, 5
    // to 4, yet the crossing still scores and the split still happens.
    go->transform.Find("Splitter")->localPosition = {2.5f, -0.9f, 0};  // out of the avatar's way
    go->GetComponent<SafeLine>()->Velocity = -6;
    ASSERT_TRUE(w.harness().StepUntil([&] { return go->GetComponent<SafeLine>()->IsFading(); }, 60));
    EXPECT_EQ(w.model()->Life, 4);
    EXPECT_EQ(w.model()->Score(), 1);
    EXPECT_TRUE(engine::log::CapturedContains("Split"));
}

TEST(Collision, CollectedSplitterSplitsAndTheLineDoesNotHurt) {
    StageWorld w;
    SettleShield(w);
    engine::log::StartCapture();
    engine::GameObject* go = w.Spawn("Prefabs/SafeLineSplit", At(w, 1.5f));
    auto* line = go->GetComponent<SafeLine>();
    line->Velocity = -3;
    auto* splitter = go->GetComponentInChildren<Splitter>();
    ASSERT_EQ(splitter->Line.Get(), line) << "the copy's splitter points at the copy's line";
    // The order matters: the splitter must be collected and clear HasSplitter before the line
    // itself crosses, since that flag decides whether the crossing hurts.
    ASSERT_TRUE(w.harness().StepUntil([&] { return !line->HasSplitter; }, 60));
    EXPECT_TRUE(engine::log::CapturedContains("Split"));
    EXPECT_FALSE(splitter->GetComponent<engine::Collider2D>()->enabled());
    ASSERT_TRUE(w.harness().StepUntil([&] { return line->IsFading(); }, 120));
    EXPECT_EQ(w.model()->Life, 5);
}

}  // namespace
