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
#include "gameplay/BeatsController.h"
#include "gameplay/BeatsController2.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "meta/settings/PlayerComfort.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/obstacles/SafeLine.h"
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
        EXPECT_FLOAT_EQ(w->game()->BeatController2Time, 3.0f);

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
    EXPECT_FLOAT_EQ(w->game()->BeatController2Time, (8 - 2) * 0.5f);
    EXPECT_FLOAT_EQ(w->game()->TimeStamp, 0) << "the safe lines' checkpoint is the main scheduler's own";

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

// A main scheduler of plain lines one beat apart (tempo 120), set up as scene data before it wakes.
BeatsController* MakeMainScheduler(int lines) {
    engine::GameObject* go = engine::World::CreateDormant("BeatsController", -1, nullptr);
    auto* b =
        static_cast<BeatsController*>(engine::World::AddDormantComponent(go, BeatsController::StaticType()));
    b->Tempo = 120;
    for (int i = 0; i < lines; ++i) {
        Ravlune::Utils::Note n;
        n.Order = static_cast<float>(8 + i);
        n.Velocity = 4;
        n.Blocks = {{5, 0, {0, 0}}};
        b->Timeline.push_back(n);
    }
    engine::World::Wake(go);
    return b;
}

// A revive picks up at the later of the two checkpoints; each scheduler passes over what of its
// own was due before then instead of releasing it all in the first steps.
TEST_F(SecondTimeline, ARevivePicksUpAtTheLaterCheckpointWithoutABurst) {
    struct Case {
        const char* what;
        int lineIndex;     // the last safe line crossed
        float noteOrder;   // the second timeline's checkpointed release (2 beats of warning)
        int notesAtStart;  // second-timeline releases in the first half second after the restart
    } cases[] = {
        {"the second timeline released after the line was crossed", 2, 24, 1},
        {"a line was crossed after the second timeline's release", 14, 12, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        BeatsController* main = MakeMainScheduler(40);
        const float lineTime = main->TimelineReleaseTime(static_cast<std::size_t>(c.lineIndex));
        const float noteTime = (c.noteOrder - 2) * 0.5f;
        GameManager* gm = w->game();
        gm->BeatControllerIndex = c.lineIndex;
        gm->TimeStamp = lineTime;
        gm->BeatController2Index = 1;
        gm->BeatController2Time = noteTime;
        // A fresh scene after the revive: the schedulers wake at their own indices.
        engine::World::Destroy(main->gameObject());
        w->Step(1);
        main = MakeMainScheduler(40);
        BeatsController2* second = MakeScheduler({{4}, {c.noteOrder}, {c.noteOrder + 3}, {c.noteOrder + 6}});
        main->Play();
        second->Play();
        const float resume = std::max(lineTime, noteTime);
        EXPECT_NEAR(main->Timer(), resume, 1e-4f) << c.what;
        EXPECT_NEAR(second->Timer(), resume, 1e-4f) << c.what;
        const int secondFrom = second->CurrentIndex();
        w->StepSeconds(0.5f);
        EXPECT_LE(engine::World::FindObjectsOfType<SafeLine>().size(), 1u)
            << c.what << ": lines one beat apart, so at most one in half a second";
        EXPECT_EQ(second->CurrentIndex() - secondFrom, c.notesAtStart) << c.what;
        for (SafeLine* line : engine::World::FindObjectsOfType<SafeLine>())
            EXPECT_GE(line->TimeStamp, resume - 1e-3f) << c.what << ": no line due before the restart";
    }
}

// The audio offset holds both beat clocks back alike, so the second timeline's hazards land on
// the same beat as the lines.
TEST_F(SecondTimeline, TheAudioOffsetHoldsBothClocksBackAlike) {
    for (int ms : {0, 120, -80}) {
        SetUp();
        GameContext::Run().SpeedScale = 1.25f;
        Ravlune::Comfort::SetAudioOffsetMs(ms);
        w->game()->TimeStamp = 2;
        BeatsController* main = MakeMainScheduler(40);
        BeatsController2* second = MakeScheduler({{8}, {40}});
        main->Play();
        second->Play();
        EXPECT_NEAR(second->Timer(), 2 - ms / 1000.0f * 1.25f, 1e-4f) << ms << " ms";
        for (int frame = 0; frame < 90; ++frame) {
            w->Step(1);
            ASSERT_NEAR(second->Timer(), main->Timer(), 1e-4f) << ms << " ms, frame " << frame;
        }
        Ravlune::Comfort::SetAudioOffsetMs(0);
    }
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
