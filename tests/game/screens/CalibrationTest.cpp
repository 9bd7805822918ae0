// The audio-offset calibration: matching taps to clicks, the screen with scripted and keyed taps,
// the stored offset across a restart, and the beat clock it shifts.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "SettingsWorld.h"
#include "engine/core/Time.h"
#include "engine/graphics/UI.h"
#include "gameplay/BeatsController.h"
#include "meta/settings/PlayerComfort.h"
#include "root/Persistent.h"
#include "screens/settings/calibration/CalibrationUI.h"
#include "screens/settings/calibration/OffsetCalibration.h"

using settings_test::World;

TEST(OffsetCalibration, TheMeanOfMatchedTapsIsTheOffset) {
    struct Case {
        const char* what;
        std::vector<double> tapOffsets;  // per click, seconds; NaN: no tap
        std::optional<int> expected;
    } cases[] = {
        {"steady 40 ms late", std::vector<double>(16, 0.040), 40},
        {"jitter around 40 ms",
         {0.030, 0.050, 0.035, 0.045, 0.040, 0.020, 0.060, 0.040, 0.030, 0.050, 0.040, 0.040, 0.045, 0.035,
          0.040, 0.040},
         40},
        {"early taps", std::vector<double>(16, -0.025), -25},
        {"half the clicks missed",
         {0.1, NAN, 0.1, NAN, 0.1, NAN, 0.1, NAN, 0.1, NAN, 0.1, NAN, 0.1, NAN, 0.1, NAN},
         100},
        {"too few taps",
         {0.04, 0.04, 0.04, 0.04, 0.04, 0.04, 0.04, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OffsetCalibration cal;
        for (int i = 0; i < 16; ++i) {
            const double click = 1.0 + 0.6 * i;
            const double off = c.tapOffsets[static_cast<std::size_t>(i)];
            if (off < 0 && !std::isnan(off)) {
                cal.Tap(click + off);  // heard early: tapped before the click is played
                cal.Click(click);
            } else {
                cal.Click(click);
                if (!std::isnan(off)) cal.Tap(click + off);
            }
        }
        EXPECT_EQ(cal.ResultMs(), c.expected);
    }
}

TEST(OffsetCalibration, StrayAndDoubleTapsDoNotCount) {
    OffsetCalibration cal;
    for (int i = 0; i < 16; ++i) {
        const double click = 0.6 * i;
        cal.Click(click);
        cal.Tap(click + 0.050);
        cal.Tap(click + 0.090);  // a second tap on the same click
    }
    cal.Tap(20.0);  // long after the last click
    EXPECT_EQ(cal.MatchedTaps(), 16);
    EXPECT_EQ(cal.ResultMs(), 50);
}

namespace {

CalibrationUI* StartCalibration(World& w) {
    w.Open("Calibration");
    auto* ui = World::Find<CalibrationUI>();
    EXPECT_NE(ui, nullptr);
    if (ui) ui->StartButton->onClick();
    return ui;
}

// Steps until the screen has played one more measured click; returns the time it was played.
double NextClick(World& w, CalibrationUI* ui) {
    const int before = ui->Measurement().Clicks();
    EXPECT_TRUE(w.h->StepUntil([&] { return ui->Measurement().Clicks() > before; }, 400));
    return engine::Time::UnscaledTime();
}

bool Finished(CalibrationUI* ui) { return ui->phase() != CalibrationUI::Phase::Running; }

}  // namespace

TEST(Calibration, TapsFortyMillisecondsLateStoreFortyAndSurviveARestart) {
    settings_test::KeptFolder folder;
    {
        World w(folder.path.string());
        CalibrationUI* ui = StartCalibration(w);
        ASSERT_NE(ui, nullptr);
        for (int beat = 0; beat < OffsetCalibration::kBeats; ++beat) ui->TapAt(NextClick(w, ui) + 0.040);
        ASSERT_TRUE(w.h->StepUntil([&] { return Finished(ui); }, 120));
        ASSERT_EQ(ui->phase(), CalibrationUI::Phase::Measured);
        ASSERT_TRUE(ui->MeasuredMs().has_value());
        EXPECT_NEAR(*ui->MeasuredMs(), 40, 2);
        EXPECT_EQ(ui->Result->text, "Measured offset: +40 ms");
        EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), 0) << "nothing is stored before Save";
        ASSERT_TRUE(ui->SaveButton->gameObject()->activeSelf());
        ui->SaveButton->onClick();
        EXPECT_NEAR(Ravlune::Comfort::AudioOffsetMs(), 40, 2);
        EXPECT_EQ(ui->Result->text, "Saved offset: +40 ms");
    }
    World again(folder.path.string());
    EXPECT_NEAR(Ravlune::Comfort::AudioOffsetMs(), 40, 2) << "the offset is read back after a restart";
}

TEST(Calibration, KeyAndClickTapsAreTimedAtTheFrameTheyArrive) {
    World w;
    CalibrationUI* ui = StartCalibration(w);
    ASSERT_NE(ui, nullptr);
    for (int beat = 0; beat < OffsetCalibration::kBeats; ++beat) {
        NextClick(w, ui);
        w.h->Step(2);
        if (beat % 3 == 2)
            w.h->PointerDown({270, 300});  // a click away from the buttons
        else
            w.h->Key(beat % 3 ? SDLK_SPACE : SDLK_RETURN);
        w.h->Step();  // the tap is seen in this frame: three frames after the click
        if (beat % 3 == 2) w.h->PointerUp({270, 300});
    }
    ASSERT_TRUE(w.h->StepUntil([&] { return Finished(ui); }, 120));
    ASSERT_TRUE(ui->MeasuredMs().has_value());
    EXPECT_EQ(ui->Measurement().MatchedTaps(), OffsetCalibration::kBeats) << "every key and click counted";
    EXPECT_NEAR(*ui->MeasuredMs(), 50, 1);
}

TEST(Calibration, TooFewTapsAskForAnotherTry) {
    World w;
    CalibrationUI* ui = StartCalibration(w);
    ASSERT_NE(ui, nullptr);
    for (int beat = 0; beat < 3; ++beat) ui->TapAt(NextClick(w, ui) + 0.02);
    ASSERT_TRUE(w.h->StepUntil([&] { return Finished(ui); }, 2000));
    EXPECT_EQ(ui->phase(), CalibrationUI::Phase::Failed);
    EXPECT_FALSE(ui->SaveButton->gameObject()->activeSelf());
    EXPECT_EQ(ui->Status->text, "Only 3 taps were near a click. Try again");
    EXPECT_TRUE(ui->StartButton->gameObject()->activeSelf()) << "Start is offered again";
}

namespace {

// Plays one timeline note released at 0.8 s on the beat clock; returns the music clock (song
// seconds since Play: physics steps times the step times the speed) at the step it is released.
double MusicClockAtRelease(World& w, float speed) {
    GameContext::Run().SpeedScale = speed;
    engine::GameObject* go = engine::World::CreateDormant("Beats", -1, nullptr);
    auto* b =
        static_cast<BeatsController*>(engine::World::AddDormantComponent(go, BeatsController::StaticType()));
    b->Tempo = 120;
    Ravlune::Utils::Note n;
    n.Order = 4;
    n.Velocity = 8;  // travel 1.2 s: released at 4 x 0.5 - 1.2 = 0.8 s
    b->Timeline = {n};
    b->UseLevel(Persistent::Instance->ContentReader.Get());
    engine::World::Wake(go);
    b->Play();
    const auto first = engine::Time::FixedStepCount();
    EXPECT_TRUE(w.h->StepUntil([&] { return b->CurrentIndex() > 0; }, 600));
    const double steps = static_cast<double>(engine::Time::FixedStepCount() - first);
    const double music = steps * engine::Time::kFixedDeltaTime * speed;
    EXPECT_NEAR(music - b->Timer(), Ravlune::Comfort::AudioOffsetSeconds() * speed, 1e-4)
        << "the beat clock runs the offset behind the music";
    engine::World::DestroyImmediate(go);
    GameContext::Run().SpeedScale = 1;
    return music;
}

}  // namespace

TEST(Calibration, TheOffsetHoldsLinesBackByTheSameRealTimeAtEverySpeed) {
    for (float speed : {1.0f, 1.25f, 1.6f, 2.6f}) {
        SCOPED_TRACE(speed);
        World w;
        const double step = engine::Time::kFixedDeltaTime * speed;
        Ravlune::Comfort::SetAudioOffsetMs(0);
        const double plain = MusicClockAtRelease(w, speed);
        EXPECT_GT(plain, 0.8 - 1e-4);
        EXPECT_LE(plain, 0.8 + step + 1e-4);
        Ravlune::Comfort::SetAudioOffsetMs(40);
        const double late = MusicClockAtRelease(w, speed);
        // 40 ms of real time is 40 ms times the speed of song time.
        EXPECT_GT(late, 0.8 + 0.040 * speed - 1e-4);
        EXPECT_LE(late, 0.8 + 0.040 * speed + step + 1e-4);
        EXPECT_GE(late - plain, 0.040 * speed - step - 1e-4);
    }
}
