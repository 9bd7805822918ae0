// The pause screen of the real game: the back key pauses a run and resumes it, the 3-2-1 in real
// time with its count sounds, the run going on from exactly where it stopped, and the way out to
// the menu.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "RunSupport.h"
#include "ads/Mediation.h"
#include "audio/AudioController.h"
#include "audio/MusicController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/loop/Engine.h"
#include "gameplay/BeatsController.h"
#include "screens/pause/PauseUI.h"
#include "services/ads/AdManager.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/player/InputHandler.h"
#include "stage/player/PlayerControl.h"

using namespace screens_test;

namespace {

PauseUI* Screen() { return engine::World::FindObjectOfType<PauseUI>(); }

// What must not move while the run is paused: the avatar, every line on the field, the beat
// clock and the music.
struct RunState {
    engine::Vec3 player;
    std::map<std::uint64_t, engine::Vec3> lines;
    float beatClock = 0;
    int nextNote = 0;
    float music = 0;
    float progress = 0;

    static RunState Take(GameplayController& c) {
        RunState s;
        if (auto* p = c.Player.Get()) s.player = p->transform().position();
        for (SafeLine* l : engine::World::FindObjectsOfType<SafeLine>())
            s.lines[(std::uint64_t{l->gameObject()->handle().index} << 32) |
                    l->gameObject()->handle().generation] = l->transform().position();
        s.beatClock = c.BeatsController->Timer();
        s.nextNote = c.BeatsController->CurrentIndex();
        s.music = AudioController::CurrentMusic()->CurrentPosition();
        s.progress = c.GameProgress;
        return s;
    }
};

void ExpectSame(const RunState& a, const RunState& b) {
    EXPECT_EQ(a.player.x, b.player.x);
    EXPECT_EQ(a.player.y, b.player.y);
    EXPECT_EQ(a.lines.size(), b.lines.size());
    for (auto& [id, pos] : a.lines) {
        auto it = b.lines.find(id);
        ASSERT_NE(it, b.lines.end()) << "a line went";
        EXPECT_EQ(pos.y, it->second.y);
    }
    EXPECT_EQ(a.beatClock, b.beatClock);
    EXPECT_EQ(a.nextNote, b.nextNote);
    EXPECT_EQ(a.music, b.music);
    EXPECT_EQ(a.progress, b.progress);
}

// A run some seconds in, with lines on the field, paused with the back key.
GameplayController* PausedRun(RealRun& run, std::optional<engine::Vec2> fingerDownAt = std::nullopt) {
    GameplayController* c = run.OpenSong();
    if (!c) return nullptr;
    run.StartRun();
    EXPECT_TRUE(run.StepFor(20, [&] { return !engine::World::FindObjectsOfType<SafeLine>().empty(); }));
    run.Step(30);
    if (fingerDownAt) {
        run.h().PointerDown(*fingerDownAt);
        run.Step();
    }
    run.h().Back();
    run.Step();
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    run.Step();
    EXPECT_TRUE(RealRun::Loaded("Pause"));
    return c;
}

}  // namespace

TEST(PauseScreen, TheBackKeyPausesAndTheRunStandsStillUntilTheCountdownEnds) {
    RealRun run;
    // The player's finger is on the field when the game pauses (the back key pressed mid-drag),
    // and goes on dragging over the pause screen.
    const engine::Vec2 from{270, 700}, to{420, 720};
    GameplayController* c = PausedRun(run, from);
    ASSERT_NE(c, nullptr);
    PauseUI* screen = Screen();
    ASSERT_NE(screen, nullptr);
    const RunState paused = RunState::Take(*c);
    ASSERT_GT(paused.music, 0);
    ASSERT_FALSE(paused.lines.empty());

    // Ten seconds of real time on the pause screen.
    for (int i = 0; i < 601; ++i) {
        run.h().PointerMove(i % 2 ? from : to);
        run.Step();
    }
    run.h().PointerUp(to);
    run.Step();
    ExpectSame(paused, RunState::Take(*c));

    // Back again resumes: 3, 2, 1 a second apart in real time, with a count sound each.
    engine::audio::AudioSystem* device = engine::Engine::Audio();
    ASSERT_NE(device, nullptr);
    run.h().Back();
    std::vector<std::pair<std::string, double>> digits;  // each new digit and when it showed
    std::vector<std::pair<int, double>> sounds;          // new one-shots and when they started
    int shots = device->ActiveOneShots();
    const double start = engine::Time::RealtimeSinceStartup();
    while (RealRun::Loaded("Pause")) {
        run.Step();
        const double t = engine::Time::RealtimeSinceStartup() - start;
        if (PauseUI* s = Screen(); s && s->Message && !s->Message->text.empty() &&
                                   (digits.empty() || digits.back().first != s->Message->text))
            digits.push_back({s->Message->text, t});
        if (int now = device->ActiveOneShots(); now > shots) sounds.push_back({now - shots, t});
        shots = device->ActiveOneShots();
        if (engine::Time::TimeScale() == 0) ExpectSame(paused, RunState::Take(*c));
        ASSERT_LT(t, 5) << "the countdown never ended";
    }
    const double resumedAt = engine::Time::RealtimeSinceStartup() - start;
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0].first, "3");
    EXPECT_EQ(digits[1].first, "2");
    EXPECT_EQ(digits[2].first, "1");
    EXPECT_NEAR(digits[1].second - digits[0].second, 1.0, 1.5 / 60);
    EXPECT_NEAR(digits[2].second - digits[1].second, 1.0, 1.5 / 60);
    EXPECT_NEAR(resumedAt - digits[0].second, 3.0, 1.5 / 60);
    // The dialog sound with the first count, then one count a second.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].first, 2);
    EXPECT_EQ(sounds[1].first, 1);
    EXPECT_EQ(sounds[2].first, 1);
    EXPECT_NEAR(sounds[1].second - sounds[0].second, 1.0, 1.5 / 60);
    EXPECT_NEAR(sounds[2].second - sounds[1].second, 1.0, 1.5 / 60);

    // The run goes on from the paused state, in step: one physics step moves it one step on.
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(AudioController::CurrentMusic()->IsPlaying());
    const RunState resumed = RunState::Take(*c);
    EXPECT_EQ(resumed.beatClock, paused.beatClock + 0.0f) << "the frame of the resume moved nothing yet";
    run.Step(60);
    const RunState later = RunState::Take(*c);
    EXPECT_NEAR(later.beatClock - paused.beatClock, 1.0, 1.5 / 60);
    EXPECT_NEAR(later.music - paused.music, 1.0, 1.5 / 60);
    EXPECT_EQ(later.player.x, paused.player.x) << "the drag made on the pause screen is not played back";
    EXPECT_FALSE(c->IsGameOver);
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->Enabled) << "drags reach the avatar again";
}

TEST(PauseScreen, TheResumeButtonAndTheBackKeyDuringTheCountdown) {
    RealRun run;
    GameplayController* c = PausedRun(run);
    ASSERT_NE(c, nullptr);
    PauseUI* screen = Screen();
    ASSERT_NE(screen, nullptr);
    RealRun::Press(screen->ResumeButton.Get());
    run.Step(30);
    run.h().Back();  // a second back during the countdown neither restarts nor doubles it
    run.Step();
    EXPECT_EQ(screen->CurrentPhase(), PauseUI::Phase::Resuming);
    EXPECT_TRUE(run.StepFor(2.6, [] { return !RealRun::Loaded("Pause"); }));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    run.Step(5);
    EXPECT_FALSE(RealRun::Loaded("Pause")) << "the back key of the countdown did not pause again";
}

TEST(PauseScreen, SentToTheBackgroundDuringTheCountdownTheRunStaysPaused) {
    RealRun run;
    GameplayController* c = PausedRun(run);
    ASSERT_NE(c, nullptr);
    PauseUI* screen = Screen();
    RealRun::Press(screen->ResumeButton.Get());
    run.Step(90);
    engine::World::BroadcastApplicationPause(true);
    run.Step(600);
    EXPECT_TRUE(RealRun::Loaded("Pause"));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(screen->CurrentPhase(), PauseUI::Phase::Shown);
    engine::World::BroadcastApplicationPause(false);
    RealRun::Press(screen->ResumeButton.Get());
    EXPECT_TRUE(run.StepFor(3.1, [] { return !RealRun::Loaded("Pause"); }));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST(PauseScreen, QuitReachesTheMenuWithTheGameRunningAgain) {
    struct Case {
        const char* name;
        AdNetwork network;
        bool interstitialLoaded;  // one was loaded before the pause, so it is shown on the way out
    } cases[] = {
        {"no interstitial is loaded yet", AdNetwork{.fillRate = 1}, false},
        {"the network fills nothing", AdNetwork{.fillRate = 0}, false},
        {"an interstitial is shown first", AdNetwork{.fillRate = 1, .loadDelay = 0.5f, .adSeconds = 2}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RealRun run(k.network);
        if (k.interstitialLoaded) {
            Talmer::Services::AdManager::ShowInterstitialAd(nullptr);  // the first request loads one
            ASSERT_TRUE(run.StepFor(3, [] { return sdk::ads::Mediation::IsInterstitialReady(); }));
        }
        GameplayController* c = PausedRun(run);
        ASSERT_NE(c, nullptr);
        GameContext::Run().SpeedScale = 1.25f;
        RealRun::Press(Screen()->QuitButton.Get());
        run.Step(20);
        EXPECT_TRUE(RealRun::Loaded("Pause")) << "the screen leaves after half a second";
        bool adShown = false;
        ASSERT_TRUE(run.StepFor(15, [&] {
            adShown |= sdk::ads::Mediation::Showing() == sdk::ads::ShowingKind::Interstitial;
            return engine::SceneManager::GetActiveScene().name().find("Menu") != std::string::npos;
        }));
        EXPECT_EQ(adShown, k.interstitialLoaded);
        run.Step();
        EXPECT_FALSE(RealRun::Loaded("Pause"));
        EXPECT_FALSE(RealRun::Loaded("InGame"));
        EXPECT_EQ(engine::Time::TimeScale(), 1);
        EXPECT_EQ(GameContext::Run().SpeedScale, 1);
        EXPECT_FALSE(GameContext::State()->CustomLevel);
    }
}

TEST(PauseScreen, TwoPauseRequestsInOneFrameOpenOneScreen) {
    RealRun run;
    GameplayController* c = run.OpenSong();
    ASSERT_NE(c, nullptr);
    run.StartRun();
    run.Step(60);
    c->OnPaused();                                   // the pause button
    run.h().Back();                                  // and the back key in the same frame
    engine::World::BroadcastApplicationPause(true);  // and the application sent away
    run.Step(2);
    int pauses = 0;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
        pauses += engine::SceneManager::GetSceneAt(i).name() == "Pause" ? 1 : 0;
    EXPECT_EQ(pauses, 1);
    engine::World::BroadcastApplicationPause(false);
    RealRun::Press(Screen()->ResumeButton.Get());
    EXPECT_TRUE(run.StepFor(3.1, [] { return !RealRun::Loaded("Pause"); }));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}
