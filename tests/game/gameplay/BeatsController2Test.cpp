// The second beat scheduler on a headless gameplay stage: release and hint times on its clock,
// warnings at the speed scale, chords, the switch of vertical movement, the revive checkpoint and
// the restart of an endless run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "../stage/StageWorld.h"
#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/rehearsal/RehearsalTimeline.h"
#include "stage/spawn/Note2.h"

namespace {

struct NoteSpec {
    float order, preparing = 2;
    bool switchOn = false;
};

// A scheduler with one ring note per entry, set up as scene data before it wakes.
BeatsController2* MakeScheduler(const std::vector<NoteSpec>& notes, bool autoSwitch = true,
                                float tempo = 120) {
    engine::GameObject* go = engine::World::CreateDormant("BeatsController2", -1, nullptr);
    auto* s = static_cast<BeatsController2*>(
        engine::World::AddDormantComponent(go, BeatsController2::StaticType()));
    s->Tempo = tempo;
    s->AutoSwitchMode = autoSwitch;
    for (const NoteSpec& spec : notes) {
        engine::GameObject* child = engine::World::CreateDormant("Note", -1, &go->transform);
        auto* n = static_cast<Note2*>(engine::World::AddDormantComponent(child, Note2::StaticType()));
        n->Order = spec.order;
        n->PreparingTime = spec.preparing;
        n->SwitchOn = spec.switchOn;
        n->ThingToSpawn = engine::Resources::LoadTemplate("Prefabs/BulletSpawner");
        n->Bullet = engine::Resources::LoadTemplate("Prefabs/Bullet");
        n->NumberOfBullets = 4;
        n->DeltaAngles = 45;
    }
    engine::World::Wake(go);
    return s;
}

// Steps until `done` holds (at most `frames` frames); false if it never did.
template <class Done>
bool StepUntil(StageWorld& w, Done done, int frames = 2000) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        w.Step(1);
    }
    return done();
}

std::size_t Count(auto found) { return found.size(); }

class SecondTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        w.reset();  // one stage at a time: the engine's world is global
        w = std::make_unique<StageWorld>();
        Ravlune::Components::Profile::Current()->UserProgression = 30;  // nothing held back
        w->input()->VerticalMovement = false;
    }
    std::unique_ptr<StageWorld> w;
    static constexpr float kStep = 1.0f / 60;
};

// Tempo 120 (0.5 s a beat), a note at beat 8 with 2 beats of warning: hint at 2 s, release at
// 3 s and the ring at 4 s on the clock, whatever the speed scale.
TEST_F(SecondTimeline, HintReleaseAndRingFollowTheClockAtEverySpeed) {
    for (float speed : {1.0f, 1.25f, 2.0f}) {
        SetUp();
        GameContext::Run().SpeedScale = speed;
        BeatsController2* s = MakeScheduler({{8, 2}, {40, 2}});  // the second keeps the clock going
        s->Play();
        const float tick = kStep * speed;  // the clock's advance per physics step
        ASSERT_TRUE(StepUntil(*w, [&] { return s->HintShown(); }));
        EXPECT_GE(s->Timer(), 2.0f - 1e-5f);
        EXPECT_LE(s->Timer(), 2.0f + tick + 1e-4f) << speed;
        EXPECT_NE(engine::World::Find("MoveAroundTutorial"), nullptr) << "the move-around hint";
        EXPECT_FALSE(w->input()->VerticalMovement);

        ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() > 0; }));
        EXPECT_GE(s->Timer(), 3.0f - 1e-5f);
        EXPECT_LE(s->Timer(), 3.0f + tick + 1e-4f) << speed;
        EXPECT_TRUE(w->input()->VerticalMovement) << "the first release switches vertical movement on";
        EXPECT_FLOAT_EQ(w->game()->TimeStamp, 3.0f);

        ASSERT_TRUE(StepUntil(*w, [] { return Count(engine::World::FindObjectsOfType<Bullet>()) > 0; }));
        // The warning waits 1 s / speed in game time, which the clock covers at `speed`.
        EXPECT_NEAR(s->Timer(), 4.0f, 2 * tick + 1e-4f) << speed;
        std::multiset<int> angles;
        for (auto* b : engine::World::FindObjectsOfType<Bullet>()) {
            float a = std::fmod(b->transform().rotation() + 360.0f, 360.0f);
            angles.insert(static_cast<int>(std::lround(a)) % 360);
        }
        EXPECT_EQ(angles, (std::multiset<int>{45, 135, 225, 315}));
    }
}

TEST_F(SecondTimeline, NotesWithinAFewThousandthsOfABeatOfTheOneBeforeComeOutTogether) {
    struct Case {
        std::vector<NoteSpec> notes;
        std::vector<int> indexAfterEachRelease;
    } cases[] = {
        {{{8}, {8.004f}, {8.008f}}, {3}},     // a chain of chords, first and last 0.008 apart
        {{{8}, {8.006f}}, {1, 2}},            // too far apart: one step each
        {{{8}, {8.004f}, {8.010f}}, {2, 3}},  // the third is 0.006 past the second
        {{{4}, {8}, {8.003f}, {12}}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SetUp();
        BeatsController2* s = MakeScheduler(c.notes);
        s->Play();
        std::vector<int> seen;
        int last = 0;
        for (int frame = 0; frame < 800 && last < static_cast<int>(c.notes.size()); ++frame) {
            w->Step(1);
            if (s->CurrentIndex() != last) seen.push_back(last = s->CurrentIndex());
        }
        EXPECT_EQ(seen, c.indexAfterEachRelease) << c.notes.size() << " notes";
        EXPECT_EQ(Count(engine::World::FindObjectsOfType<BulletSpawner>()) +
                      static_cast<std::size_t>(w->model()->Score()),
                  c.notes.size())
            << "every note of a chord is released";
    }
}

TEST_F(SecondTimeline, WithoutAutoSwitchOnlySwitchOnNotesSwitchAndAreAnnounced) {
    BeatsController2* s = MakeScheduler({{8}, {16, 2, true}}, /*autoSwitch=*/false);
    s->Play();
    ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() > 0; }));
    EXPECT_FALSE(w->input()->VerticalMovement);
    EXPECT_FALSE(s->HintShown());
    ASSERT_TRUE(StepUntil(*w, [&] { return s->HintShown(); }));
    EXPECT_NEAR(s->Timer(), (16 - 2) * 0.5f - 2 * 0.5f, kStep + 1e-4f) << "two beats before its release";
    EXPECT_FALSE(w->input()->VerticalMovement);
    ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() > 1; }));
    EXPECT_TRUE(w->input()->VerticalMovement);
}

// A revived run starts a fresh scheduler from the last release it checkpointed: the chord there
// comes again at once (and only it), with the switch and the hint again.
TEST_F(SecondTimeline, ARevivedRunResumesFromTheCheckpointedRelease) {
    const std::vector<NoteSpec> notes = {{4}, {8}, {8.003f}, {12}};
    BeatsController2* s = MakeScheduler(notes);
    s->Play();
    ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() >= 3; }));
    EXPECT_EQ(w->game()->BeatController2Index, 1) << "the chord's first note";
    EXPECT_FLOAT_EQ(w->game()->TimeStamp, (8 - 2) * 0.5f);

    // The death: the scene goes (here: the scheduler and everything it made) and comes back.
    s->Stop();
    engine::World::Destroy(s->gameObject());
    for (auto* b : engine::World::FindObjectsOfType<BulletSpawner>()) engine::World::Destroy(b->gameObject());
    w->input()->VerticalMovement = false;
    w->Step(1);
    const int scoreBefore = w->model()->Score();

    BeatsController2* again = MakeScheduler(notes);
    EXPECT_EQ(again->CurrentIndex(), 1);
    again->Play();
    EXPECT_FLOAT_EQ(again->Timer(), 3.0f);
    w->Step(2);
    EXPECT_EQ(again->CurrentIndex(), 3) << "the chord again, in the first step";
    EXPECT_TRUE(again->HintShown());
    EXPECT_TRUE(w->input()->VerticalMovement);
    EXPECT_EQ(Count(engine::World::FindObjectsOfType<BulletSpawner>()) +
                  static_cast<std::size_t>(w->model()->Score() - scoreBefore),
              2u);
}

TEST_F(SecondTimeline, TheEndlessRestartBeginsAtTheFirstNoteWithTheHintAgain) {
    BeatsController2* s = MakeScheduler({{4}, {6}});
    s->Play();
    ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() >= 2; }));
    ASSERT_TRUE(s->HintShown());
    w->game()->ModeSwitched = true;

    // As the endless transition does: the checkpoint back to the start, the routine stopped, reset.
    w->game()->TimeStamp = 0;
    s->Stop();
    s->Reset();
    w->Step(2);
    EXPECT_EQ(s->CurrentIndex(), 0);
    EXPECT_EQ(w->game()->BeatController2Index, 0);
    EXPECT_FALSE(w->game()->ModeSwitched);
    EXPECT_FALSE(s->HintShown());
    EXPECT_FALSE(s->Active());

    s->Play();
    ASSERT_TRUE(StepUntil(*w, [&] { return s->HintShown(); }));
    EXPECT_NEAR(s->Timer(), (4 - 2 - 2) * 0.5f, kStep + 1e-4f);
    ASSERT_TRUE(StepUntil(*w, [&] { return s->CurrentIndex() > 0; }));
    EXPECT_NEAR(s->Timer(), (4 - 2) * 0.5f, kStep + 1e-4f) << "note 0 again, on its time";
}

// The gameplay scene of a song finds the song's second timeline by name, shows the
// advanced-tutorial hint until the run starts, and plays the timeline with the run.
TEST(SecondTimelineLookUp, ASongWithATemplateGetsItsSchedulerAndTheHint) {
    struct Case {
        const char* song;
        bool second;
    } cases[] = {{"Song05", true}, {"Song02", false}};
    for (const Case& c : cases) {
        StageWorld w({.scene = ""});
        w.game()->TargetSceneName = c.song;
        ASSERT_EQ(engine::SceneManager::LoadSceneNow("InGame"), "");
        for (auto* r : engine::World::FindObjectsOfType<RehearsalTimeline>()) r->SetEnabled(false);
        w.Step(1);
        GameplayController* g = w.controller();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(static_cast<bool>(g->BeatsController2), c.second) << c.song;
        EXPECT_EQ(engine::World::Find("advancedTutorial") != nullptr, c.second) << c.song;
        if (!c.second) continue;
        EXPECT_GE(g->BeatsController2->Timeline().size(), 6u);
        w.EnableInput();
        g->StartGame();
        w.Step(3);
        EXPECT_EQ(engine::World::Find("advancedTutorial"), nullptr) << "gone when the run starts";
        EXPECT_GT(g->BeatsController2->Timer(), 0) << "its clock runs with the run";
    }
}

}  // namespace
