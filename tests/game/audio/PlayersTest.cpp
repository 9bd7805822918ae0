// The music and effect players on the virtual device: scheduled start, pitch, pause, stop, the
// sound setting, fade-out, and effects by id.
#include "AudioTestSupport.h"
#include "core/GameContext.h"
#include "engine/core/Settings.h"

using namespace audio_test;
using engine::testkit::Harness;

// Goes in through the persistent root, while Music() on the last line goes in through
// AudioController's static accessor, so both routes are checked. No frame is stepped, so the
// wiring has to be complete once the scene has loaded.
TEST(AudioController, FindsBothPlayersAmongItsChildren) {
    Harness h(Options());
    LoadRootWithSong();
    AudioController* audio = Persistent::Instance->AudioController.Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->Music);
    ASSERT_TRUE(audio->Sfx);
    EXPECT_EQ(audio->Music->gameObject()->name, "Music");
    EXPECT_EQ(audio->Sfx->gameObject()->name, "Sfx");
    EXPECT_TRUE(Music().Source().IsValid());
}

// PlaySong divides its delay by the speed scale: 0.5 / 1.25 = 0.4 s, which is 24 frames at 60 a
// second. The song starts from the game's SongPosition, so both that and the scale are set before
// the call.
TEST(MusicController, ADelayedStartWaitsTheDelayOverTheSpeedScaleThenRunsAtThatPitch) {
    Harness h(Options());
    // Declared after the harness and so destroyed before it. The scale is shared between tests and
    // has to go back to 1 even when an assertion ends this one early.
    SpeedScaleGuard guard;
    LoadRootWithSong();
    Persistent::Game()->SongPosition = 2.0f;
    GameContext::Run().SpeedScale = 1.25f;
    Music().PlaySong(0.5f, false);
    EXPECT_TRUE(Music().IsPlaying()) << "scheduled counts as playing";
    EXPECT_FLOAT_EQ(Device().Pitch(Music().Source()), 1.25f);
    EXPECT_FALSE(Device().Loop(Music().Source()));
    h.Step(23);  // 0.383 s of 0.4
    EXPECT_EQ(Device().State(Music().Source()), engine::audio::SourceState::Scheduled);
    EXPECT_FLOAT_EQ(Music().CurrentPosition(), 2.0f) << "held at the start position";
    h.Step(1);   // 0.4 s: starts on this frame's last sample
    h.Step(60);  // one more second
    EXPECT_EQ(Device().State(Music().Source()), engine::audio::SourceState::Playing);
    EXPECT_NEAR(Music().CurrentPosition(), 2.0 + 1.25, 1e-3) << "1.25 s of clip per second";
    EXPECT_NEAR(Music().SongLength(), 20.0, 1e-4);
}

// The 90 paused frames are 1.5 s that must not count: the song stands at 1.0 s before and after
// them, and the 30 frames after UnPause bring it to 1.5 s.
TEST(MusicController, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    Harness h(Options());
    LoadRootWithSong();
    Music().PlaySong(0, false);
    h.Step(60);
    float paused = Music().CurrentPosition();
    EXPECT_NEAR(paused, 1.0, 1e-3);
    Music().Pause();
    h.Step(90);
    EXPECT_FLOAT_EQ(Music().CurrentPosition(), paused);
    EXPECT_FALSE(Music().IsPlaying());
    Music().UnPause();
    h.Step(30);
    EXPECT_NEAR(Music().CurrentPosition(), paused + 0.5, 1e-3);
    EXPECT_TRUE(Music().IsPlaying());
}

// Stop does not touch SongPosition, which alone decides where the next PlaySong begins: 7.5 plus
// 30 frames (0.5 s) gives 8.0.
TEST(MusicController, StopReturnsToZeroAndPlaySongStartsOverFromTheRevivePosition) {
    Harness h(Options());
    LoadRootWithSong();
    Music().PlaySong(0, false);
    h.Step(45);
    Music().Stop();
    EXPECT_EQ(Music().CurrentPosition(), 0.0f);
    EXPECT_FALSE(Music().IsPlaying());
    h.Step(10);
    EXPECT_EQ(Music().CurrentPosition(), 0.0f);
    Persistent::Game()->SongPosition = 7.5f;
    Music().PlaySong(0, false);
    h.Step(30);
    EXPECT_NEAR(Music().CurrentPosition(), 8.0, 1e-3);
}

// 75 frames are 1.25 s, a quarter of a second more than the clip holds. Without looping the player
// has stopped by then; with it the position wraps to 1.25 - 1.0 = 0.25.
TEST(MusicController, ANonLoopingSongEndsAndALoopingOneGoesRound) {
    Harness h(Options());
    LoadRootWithSong(1.0);
    Music().PlaySong(0, false);
    h.Step(75);
    EXPECT_FALSE(Music().IsPlaying());
    Music().PlaySong(0, true);
    h.Step(75);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_NEAR(Music().CurrentPosition(), 0.25, 1e-3);
}

TEST(MusicController, SoundOffSilencesTheMusicOnlyAndTheSongStillAdvances) {
    Harness h(Options());
    LoadRootWithSong();
    // Needed for the effect played further down: until the table is built, its id would find no
    // clip and the test would hear silence.
    StepUntilEffectsReady(h);
    GameManager* game = Persistent::Game();
    game->SoundOn = false;
    // OnOff does not flip anything itself: it brings the volume in line with SoundOn, so the flag
    // is changed first, here and again at the end.
    Music().OnOff();
    Music().PlaySong(0, false);
    h.Step(60);
    EXPECT_EQ(Music().Volume(), 0.0f);
    EXPECT_NEAR(Music().CurrentPosition(), 1.0, 1e-3)
        << "gameplay timing does not depend on the sound setting";
    EXPECT_EQ(Peak(), 0.0f) << "silence";
    Effects().Play("fx-tap");
    // Peak() looks at the last frame's output alone, so the effect needs one frame to be mixed
    // before it can be measured.
    h.Step(1);
    EXPECT_GT(Peak(), 0.05f) << "effects are heard with the sound off";
    game->SoundOn = true;
    Music().OnOff();
    EXPECT_EQ(Music().Volume(), 1.0f);
}

TEST(MusicController, TheStoredSoundSettingIsAppliedAtStartUp) {
    for (int stored : {0, 1}) {
        Harness h(Options());
        // Written after the harness is up but before the root loads, because loading is when the
        // setting is read. Each pass builds a new harness, so the second value meets a fresh
        // start.
        engine::Settings::SetInt("Sound", stored);
        LoadRootWithSong();
        EXPECT_EQ(Music().Volume(), static_cast<float>(stored)) << stored;
    }
}

// The volume drops by a tenth of full on each frame: 0.5 after five, and after ten the song is
// stopped. The volume then returns to 1, as otherwise the next song would start silent.
TEST(MusicController, FadeOutLowersTheVolumeEachStepThenStopsAndRestoresIt) {
    Harness h(Options());
    LoadRootWithSong();
    Music().PlaySong(0, true);
    h.Step(10);
    Music().StartCoroutine(Music().FadeOut());
    h.Step(5);
    EXPECT_NEAR(Music().Volume(), 0.5f, 1e-4);
    EXPECT_TRUE(Music().IsPlaying());
    h.Step(5);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(Music().CurrentPosition(), 0.0f);
    EXPECT_EQ(Music().Volume(), 1.0f) << "the sound setting is back for the next song";
}

TEST(MusicController, WithoutASongThePlayerStaysSilent) {
    Harness h(Options());
    // Loads the root directly instead of through LoadRootWithSong, which would put a tone on the
    // catalogue.
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Root"), "");
    GameContext::Get<AudioManager>()->Song = nullptr;
    Music().PlaySong(0, true);
    h.Step(10);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(Music().SongLength(), 0.0f);
}

// Counts one-shots to show that each Play adds a voice of its own, even for an id that is already
// sounding: two milestones and a tap make three.
TEST(SfxController, EffectsLayerAndUnknownIdsPlayNothing) {
    Harness h(Options());
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    Effects().Play("fx-not-there");
    EXPECT_EQ(Device().ActiveOneShots(), 0);
    Effects().Play("fx-progress-milestone");
    Effects().Play("fx-progress-milestone");
    Effects().Play("fx-tap");
    EXPECT_EQ(Device().ActiveOneShots(), 3) << "nothing is interrupted";
    h.Step(6);  // 0.1 s: the 50 ms tap has ended, the 0.4 s milestones go on
    EXPECT_EQ(Device().ActiveOneShots(), 2);
}

TEST(SfxController, ADelayedEffectWaitsGameTimeAndZeroMeansTheNextFrame) {
    Harness h(Options());
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    Effects().PlayDelay("fx-tap", 0);
    EXPECT_EQ(Device().ActiveOneShots(), 0);
    h.Step(1);
    EXPECT_EQ(Device().ActiveOneShots(), 1);
    // Ten frames (0.17 s) let the 50 ms tap end, so the next count starts from zero again.
    h.Step(10);
    Effects().PlayDelay("fx-tap", 0.5f);
    // Half a second is 30 frames: after 29 nothing may sound. Two more pass the mark with a frame
    // to spare and still fall within the tap's 50 ms (three frames).
    h.Step(29);
    EXPECT_EQ(Device().ActiveOneShots(), 0);
    h.Step(2);
    EXPECT_EQ(Device().ActiveOneShots(), 1);
}

TEST(MusicAndEffects, NothingClipsWithEffectsOverAFullSong) {
    Harness h(Options());
    // Copies the clip so its samples can be overwritten. The square wave already fills the whole
    // range, so any effect simply added on top would go past 1.
    auto loud = std::make_shared<engine::audio::AudioClip>(*Tone(2));
    for (float& s : loud->samples) s = s > 0 ? 1.0f : -1.0f;  // full-scale square wave
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Root"), "");
    GameContext::Get<AudioManager>()->Song = loud;
    StepUntilEffectsReady(h);
    Music().PlaySong(0, false);
    for (int i = 0; i < 4; ++i) Effects().Play("fx-progress-milestone");
    float peak = 0;
    // 20 frames are 0.33 s, less than the milestone's 0.4 s, so the four effects sound throughout.
    // The peak is gathered frame by frame because Peak() remembers only the latest one.
    for (int i = 0; i < 20; ++i) {
        h.Step(1);
        peak = std::max(peak, Peak());
    }
    EXPECT_LE(peak, 1.0f);
    // A lower bound as well, since a silent mix would also pass the check above.
    EXPECT_GT(peak, 0.5f);
}

TEST(MusicController, LoadingTheSettingsSwitchesTheMusicOnOrOff) {
    Harness h(Options());
    LoadRootWithSong();
    ASSERT_EQ(Music().Volume(), 1.0f);
    engine::Settings::SetInt("Sound", 0);
    // LoadSetting has to reach the music player by itself: nothing here calls OnOff, and writing
    // the setting alone is not expected to change the volume.
    Persistent::Game()->LoadSetting();
    EXPECT_FALSE(Persistent::Game()->SoundOn);
    EXPECT_EQ(Music().Volume(), 0.0f);
    engine::Settings::SetInt("Sound", 1);
    Persistent::Game()->LoadSetting();
    EXPECT_EQ(Music().Volume(), 1.0f);
}

// 30 frames on each side of the change add up to exactly 1.0 s, so the song neither restarts nor
// loses time while the scene loads.
TEST(MusicController, SceneChangesDoNotStopTheMusic) {
    Harness h(Options());
    LoadRootWithSong();
    Music().PlaySong(0, true);
    h.Step(30);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Menu"), "");
    h.Step(30);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_NEAR(Music().CurrentPosition(), 1.0, 1e-3);
}

// The change comes before any frame has run, so the whole wait of 0.2 s (12 frames) is spent in
// the new scene: silent after 11, sounding by 13.
TEST(SfxController, ADelayedEffectSurvivesASceneChange) {
    Harness h(Options());
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    Effects().PlayDelay("fx-tap", 0.2f);
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Menu"), "");
    h.Step(11);
    EXPECT_EQ(Device().ActiveOneShots(), 0);
    h.Step(2);
    EXPECT_EQ(Device().ActiveOneShots(), 1);
}
