// The key-framed animator and its curves.
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "stage/anim/Animator.h"

namespace {

// The EaseInOut values fit 3t² - 2t³: at 0.1 that is 0.03 - 0.002 = 0.028. Times outside the keys
// hold the end values, so -1 gives 0 and 2 gives 1, while a key above 1 is returned unclamped.
TEST(Curve, EvaluatesKeysEndsAndOvershoot) {
    struct Case {
        AnimationCurve c;
        float t, v;
    };
    const Case cases[] = {
        {AnimationCurve::Linear(), 0.25f, 0.25f},
        {AnimationCurve::EaseInOut(), 0.5f, 0.5f},
        {AnimationCurve::EaseInOut(), 0.1f, 0.028f},  // slow start
        {AnimationCurve::EaseInOut(), -1, 0},
        {AnimationCurve::EaseInOut(), 2, 1},
        {AnimationCurve{{{0, 0}, {0.5f, 1.3f}, {1, 1}}, true}, 0.5f, 1.3f},
        {AnimationCurve{}, 0.7f, 0.7f},  // no keys: the identity
    };
    for (const auto& c : cases) EXPECT_NEAR(c.c.Evaluate(c.t), c.v, 1e-3) << c.t;
}

// Builds an object with one clip, "Pop", whose linear curves take the scale from 0 to 2 and the
// height from 0 to 1. Nothing plays until the test sets the trigger.
engine::GameObject* Animated(float duration, bool destroy = false) {
    auto* go = engine::World::CreateGameObject("Animated");
    auto* a = go->AddComponent<Animator>();
    AnimClip clip;
    clip.name = "Pop";
    clip.duration = duration;
    clip.destroyAtEnd = destroy;
    clip.scale = AnimationCurve{{{0, 0}, {1, 2}}, false};
    clip.offsetY = AnimationCurve{{{0, 0}, {1, 1}}, false};
    a->clips.push_back(clip);
    return go;
}

TEST(Animator, PlaysAClipAtItsSpeedAndCallsBackOnce) {
    StageWorld w;
    auto* go = Animated(0.5f);
    auto* a = go->GetComponent<Animator>();
    a->speed = 2;
    int ended = 0;
    a->OnClipEnd("Pop", [&] { ++ended; });
    a->SetTrigger("Pop");
    // 0.1 s at speed 2 is 0.2 s of a 0.5 s clip, so the scale is 2 x 0.4 = 0.8.
    w.Step(6);  // 0.1 s at speed 2: 40 % through
    EXPECT_NEAR(go->transform.localScale.x, 0.8f, 1e-3);
    w.Step(20);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_NEAR(go->transform.localScale.x, 2.0f, 1e-5);
    // A trigger without a clip of that name is still counted, but starts nothing.
    a->SetTrigger("Missing");
    EXPECT_EQ(a->TriggerCount("Missing"), 1);
    EXPECT_FALSE(a->IsPlaying());
}

// Each round plays 0.1 s of a 0.2 s clip and then restarts it halfway. The height must end at 0.5;
// if every restart began from the shifted position, five rounds would reach 2.5.
TEST(Animator, RestartedClipsDoNotAddUpOffsets) {
    StageWorld w;
    auto* go = Animated(0.2f);
    auto* a = go->GetComponent<Animator>();
    for (int i = 0; i < 5; ++i) {
        a->SetTrigger("Pop");
        w.Step(6);
    }
    EXPECT_NEAR(go->transform.localPosition.y, 0.5f, 1e-3);
    EXPECT_NEAR(go->transform.localScale.x, 1.0f, 1e-3)
        << "scale is relative to the scale before the first clip";
}

TEST(Animator, DestroyAtEndRemovesTheObject) {
    StageWorld w;
    // The Ref turns false once the object is destroyed, where a plain pointer would dangle. Eight
    // frames are about 0.13 s, just past the 0.1 s clip.
    engine::Ref<engine::GameObject> go = Animated(0.1f, true);
    go->GetComponent<Animator>()->SetTrigger("Pop");
    w.Step(8);
    EXPECT_FALSE(go);
}

}  // namespace
