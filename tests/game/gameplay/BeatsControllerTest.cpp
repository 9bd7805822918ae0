// The beat scheduler's clock, release times and note generation, on the worked examples.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/graphics/Renderer.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController.h"
#include "level/ContentReader.h"
#include "root/GameManager.h"
#include "root/Persistent.h"

using namespace engine;
using Mod = BeatsController::Modifier;
using Type = BeatsController::ModifierType;

namespace {

// The fixed seed makes the randomly generated notes the same on each run.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    o.seed = 7;
    o.audio = false;  // the scheduler keeps its own clock
    return o;
}

// A scheduler configured by `setup` before it is enabled (as scene data would be).
template <class Setup>
BeatsController* MakeScheduler(Setup setup) {
    // The root comes first because the setup functions and UseLevel reach through Persistent to
    // the game manager and the content reader.
    EXPECT_EQ(SceneManager::LoadSceneNow("Root"), "");
    // Created dormant so that the fields, the level and the checkpoint are in place before Wake,
    // which turns them into offsets, generated notes and a start index. Tests read these straight
    // after the return, without a step.
    GameObject* go = World::CreateDormant("Beats", -1, nullptr);
    auto* b = static_cast<BeatsController*>(World::AddDormantComponent(go, BeatsController::StaticType()));
    setup(*b);
    b->UseLevel(Persistent::Instance->ContentReader.Get());  // as the run hands it
    World::Wake(go);
    return b;
}

// Replaces the level data in the shared content reader. Call it from inside a setup function: the
// root must be loaded by then, and the scheduler must not be awake yet, as it generates its notes
// on waking.
void SetLevel(std::vector<float> times) {
    auto& level = Persistent::Instance->ContentReader->LevelData();
    level.clear();
    for (float t : times) {
        Lumetra::ContentReader::NoteData n{};
        n.timeAppear = t;
        level.push_back(n);
    }
}

// Steps physics until the scheduler's index passes `index`; returns the beat clock then.
float ClockWhenReleased(testkit::Harness& h, BeatsController* b, int index) {
    // The result is not checked. If the note is not released within 2000 steps, the clock is far
    // past the expected time or never started, and one of the caller's two bounds fails.
    h.StepUntil([&] { return b->CurrentIndex() > index; }, 2000);
    return b->Timer();
}

}  // namespace

TEST(BeatsController, TimelineNoteReleasesOnTheBeatClock) {
    testkit::Harness h(Options());
    BeatsController* b = MakeScheduler([](BeatsController& s) {
        s.Tempo = 120;
        // Beat 4 at tempo 120 falls at 2 s. The speed of 8 becomes 10, the offset is 12 / 10 = 1.2
        // s, and so the release is due at 2 - 1.2 = 0.8 s.
        Ravlune::Utils::Note n;
        n.Order = 4;
        n.Velocity = 8;
        s.Timeline = {n};
    });
    EXPECT_FLOAT_EQ(b->Timeline[0].Velocity, 10) << "editor speeds are stored times 1.25";
    ASSERT_EQ(b->Offsets().size(), 1u);
    EXPECT_FLOAT_EQ(b->Offsets()[0], 1.2f);
    auto* line = World::FindWithTag("BeatRay");
    EXPECT_EQ(line->transform.localScale, (Vec3{12, 0.025f, 1}));
    EXPECT_FLOAT_EQ(line->GetComponent<Renderer>()->color.a, 0.15f);
    b->Play();
    float clock = ClockWhenReleased(h, b, 0);
    EXPECT_GT(clock, 0.8f);
    EXPECT_LE(clock, 0.8f + 1.0f / 60 + 1e-4f) << "released on the first step past 0.8 s";
    // Gives the routine a few steps to run out after its last note, since the count is written
    // only at its end.
    h.Step(3);
    EXPECT_EQ(Persistent::Game()->BeatControllerIndex, 1) << "the routine's end writes the note count";
}

TEST(BeatsController, AutomatedLevelWaitsForTheMusicOffset) {
    testkit::Harness h(Options());
    BeatsController* b = MakeScheduler([](BeatsController& s) {
        s.AutoGetLevelData = true;
        SetLevel({0.5f, 1.0f, 3.0f});
    });
    ASSERT_EQ(b->GeneratedNotes().size(), 3u);
    EXPECT_FLOAT_EQ(b->GetOffset(5), 2.4f);
    // 3.0 is the time of the one note that appears later than the 2.4 s a line needs at speed 5;
    // the notes at 0.5 and 1.0 come too early without an offset.
    EXPECT_FLOAT_EQ(b->MusicOffset(), 3.0f);
    b->Play();
    // Each release is the note's time plus the music offset minus the travel time: 0.5 + 3.0 - 2.4
    // = 1.1, then 1.6 and 3.6.
    const float expected[] = {1.1f, 1.6f, 3.6f};
    for (int i = 0; i < 3; ++i) {
        float clock = ClockWhenReleased(h, b, i);
        EXPECT_GT(clock, expected[i] - 1e-4f) << i;
        EXPECT_LE(clock, expected[i] + 1.0f / 60 + 1e-4f) << i;
    }
    h.Step(3);
    EXPECT_EQ(Persistent::Game()->BeatControllerIndex, 4) << "automated mode writes the count + 1";
}

// An own song's accents shake the stage; a chart's notes keep the template's shakes.
TEST(BeatsController, OwnSongAccentsShakeTheStage) {
    for (bool own : {true, false}) {
        testkit::Harness h(Options());
        BeatsController* b = MakeScheduler([own](BeatsController& s) {
            s.AutoGetLevelData = true;
            SetLevel({3.0f, 4.0f, 5.0f, 6.0f});
            // The accent sits on note 2 and the template's shake on note 3 alone, so the index
            // tells which source a shake came from. Note 0 has neither and must stay still.
            Persistent::Instance->ContentReader->LevelData()[2].isShake = true;
            Persistent::Game()->CustomLevel = own;
            Mod shock;
            shock.Type = Type::CameraShock;
            shock.From = shock.To = 3;
            shock.Step = 0;
            shock.ShockLevel = Ravlune::Utils::ShockLevel::Hard;
            s.Modifiers = {shock};
        });
        const auto& g = b->GeneratedNotes();
        ASSERT_EQ(g.size(), 4u);
        EXPECT_EQ(g[2].ShockLevel,
                  own ? Ravlune::Utils::ShockLevel::Medium : Ravlune::Utils::ShockLevel::None);
        EXPECT_EQ(g[3].ShockLevel, Ravlune::Utils::ShockLevel::Hard) << "a stronger template shake stays";
        EXPECT_EQ(g[0].ShockLevel, Ravlune::Utils::ShockLevel::None);
    }
}

TEST(BeatsController, ANoteWithANegativeReleaseTimeIsSkippedButCounted) {
    testkit::Harness h(Options());
    BeatsController* b = MakeScheduler([](BeatsController& s) {
        s.AutoGetLevelData = true;
        SetLevel({0.5f});
    });
    // The note is due at 0.5 - 2.4 = -1.9 s, before the clock starts. The index still has to move
    // past it, or the run would wait on it for ever.
    EXPECT_FLOAT_EQ(b->MusicOffset(), 0) << "no note can be reached: no offset";
    b->Play();
    h.Step(2);
    EXPECT_EQ(b->CurrentIndex(), 1);
}

TEST(BeatsController, ModifiersShapeTheGeneratedNotes) {
    testkit::Harness h(Options());
    // Wakes with an empty setup; the modifiers are set afterwards and GenerateNotes is called
    // directly with the length wanted.
    BeatsController* b = MakeScheduler([](BeatsController&) {});
    Mod zig;
    zig.Type = Type::ZigZag;
    zig.From = 0;
    // Reaches past the finish at note 100 on purpose: of the 300 notes asked for, only 0 to 99
    // remain, and the zigzag must cover them all.
    zig.To = 199;
    zig.Ambience = 2;
    zig.ModificationStep = 0.1f;
    zig.Min = 4;
    zig.Max = 6;
    Mod shock;
    shock.Type = Type::CameraShock;
    shock.From = 10;
    shock.To = 50;
    shock.Step = 0;
    shock.ShockLevel = Ravlune::Utils::ShockLevel::Hard;
    Mod finish;
    finish.Type = Type::Finish;
    finish.From = finish.To = 100;
    b->Modifiers = {zig, shock, finish};
    b->GenerateNotes(300);
    const auto& g = b->GeneratedNotes();
    ASSERT_EQ(g.size(), 100u) << "the level ends before note 100";
    // The bounds start crossed, so the first note replaces both as long as its index lies between
    // 1 and 9.
    int lo = 9, hi = 1;
    for (std::size_t k = 0; k < g.size(); ++k) {
        lo = std::min(lo, g[k].SpawnIndex);
        hi = std::max(hi, g[k].SpawnIndex);
        EXPECT_GE(g[k].Speed, 4);
        EXPECT_LE(g[k].Speed, 6);
        EXPECT_EQ(g[k].ModifiedInto, Type::ZigZag);
        // Neighbouring notes may be at most one position apart; the first has none before it to
        // compare with.
        if (k > 0) {
            EXPECT_LE(std::abs(g[k].SpawnIndex - g[k - 1].SpawnIndex), 1);
        }
        EXPECT_EQ(g[k].ShockLevel == Ravlune::Utils::ShockLevel::Hard, k == 10)
            << "step 0 marks only the first";
    }
    // The band is 4 wide, twice the Ambience of 2.
    EXPECT_LE(hi - lo, 4) << "a zigzag stays in its band";
    // At 0.1 a note, going from 4 to 6 takes 20 notes, so the last of 100 has long been held at
    // the maximum.
    EXPECT_FLOAT_EQ(g[99].Speed, 6) << "speeds climb to their bound";

    // A range past the level is clipped, not an out-of-bounds write.
    Mod wide = zig;
    wide.From = 5;
    wide.To = 10000;
    b->Modifiers = {wide};
    // A second call starts over: the size is 20 and not added to the earlier 100. Note 4 was a
    // zigzag before and lies just below From, so it must come out unmodified.
    b->GenerateNotes(20);
    EXPECT_EQ(b->GeneratedNotes().size(), 20u);
    EXPECT_EQ(b->GeneratedNotes()[19].ModifiedInto, Type::ZigZag);
    EXPECT_EQ(b->GeneratedNotes()[4].ModifiedInto, Type::None);
}

TEST(BeatsController, ARevivedRunStartsAtTheCheckpoint) {
    testkit::Harness h(Options());
    BeatsController* b = MakeScheduler([](BeatsController& s) {
        // The checkpoint is stored before the scheduler wakes, because waking takes the start
        // index from it; the clock takes its time at Play.
        Persistent::Game()->BeatControllerIndex = 2;
        Persistent::Game()->TimeStamp = 3;
        s.Tempo = 120;
        for (int i = 0; i < 4; ++i) {
            Ravlune::Utils::Note n;
            n.Order = static_cast<float>(8 + i);
            s.Timeline.push_back(n);
        }
    });
    EXPECT_EQ(b->CurrentIndex(), 2);
    b->Play();
    EXPECT_GE(b->Timer(), 3.0f) << "the clock starts at the checkpoint";
    // Reset comes in the middle of a run. The stored index has to go back to 0 along with the
    // scheduler's own, or the next scheduler to wake would start at the old checkpoint.
    b->Reset();
    h.Step(2);
    EXPECT_EQ(b->CurrentIndex(), 0);
    EXPECT_EQ(Persistent::Game()->BeatControllerIndex, 0);
}
