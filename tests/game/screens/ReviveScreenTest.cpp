// The revive offer of the real game after the first death of a run: the price in gems, the
// rewarded ad and its failure, the countdown before the decline, and the decline itself.
#include <gtest/gtest.h>

#include "RunSupport.h"
#include "ads/Mediation.h"
#include "engine/core/Platform.h"
#include "meta/profile/Profile.h"
#include "screens/revive/ReviveUI.h"

using namespace screens_test;

namespace {
// Null while no revive offer is open, so tests check it before use.
ReviveUI* Screen() { return engine::World::FindObjectOfType<ReviveUI>(); }
}  // namespace

// Each case plays a fresh run to its first death and then presses the pay button, with 49 and 50
// gems on either side of the price.
TEST(ReviveScreen, FiftyGemsReviveAndReloadTheRunsSceneFortyNineDoNot) {
    struct Case {
        int gems;
        bool ownSong;
        const char* expectScene;  // null: no revive
    } cases[] = {
        {49, false, nullptr},
        {50, false, "InGame"},
        {50, true, "CustomLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gems) + (c.ownSong ? " own song" : " database song"));
        RealRun run;
        ASSERT_NE(run.OpenSong(), nullptr);
        run.StartRun();
        run.Die();
        ReviveUI* screen = Screen();
        ASSERT_NE(screen, nullptr);
        RealRun::Profile()->Gem = c.gems;
        // Saved with the gems still in it, so the 0 read from disk further down can only come from
        // the payment's own save.
        RealRun::Profile()->Save();
        // The run itself was opened from the database; only this flag is switched, and it decides
        // which scene the revive loads.
        GameContext::State()->CustomLevel = c.ownSong;
        RealRun::Press(screen->PayButton.Get());
        run.Step(3);
        if (!c.expectScene) {
            EXPECT_EQ(RealRun::BoxTitles(), std::vector<std::string>{"Failed"});
            MessageBoxUI* box = RealRun::Box("Failed");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Content->text, "Not enough gem");
            EXPECT_TRUE(box->OkButton->activeSelf());
            EXPECT_EQ(RealRun::Profile()->Gem, 49);
            ASSERT_TRUE(screen->GemText);
            EXPECT_EQ(screen->GemText->text, "You have 49 ◆") << "the player sees why";
            EXPECT_FALSE(GameContext::State()->IsRevived);
            // The box closes; the offer is still there and can still be declined or paid.
            box->Close(MessageBoxResult::Ok);
            // A full second gives the offer time to go away if closing the box wrongly took it
            // along.
            run.Step(60);
            EXPECT_TRUE(RealRun::Loaded("Revive"));
            // The same object as before, so the offer stayed open and was not closed and opened
            // again.
            EXPECT_EQ(Screen(), screen);
            EXPECT_TRUE(run.Events("song_revive").empty());
            continue;
        }
        // The price is taken and the run marked as revived within the three frames above, before
        // the scene has to be back.
        EXPECT_EQ(RealRun::Profile()->Gem, 0);
        EXPECT_TRUE(GameContext::State()->IsRevived);
        // For a database song InGame is already the active scene under the offer, so its name
        // alone would end the wait at once; the offer must be gone as well.
        ASSERT_TRUE(run.StepFor(5, [&] {
            return engine::SceneManager::GetActiveScene().name() == c.expectScene &&
                   !RealRun::Loaded("Revive");
        }));
        ProfileContext context;
        context.dataFolder = engine::Platform::PersistentDataPath();
        ::Profile stored(context);
        stored.Load();
        EXPECT_EQ(stored.Gem, 0) << "the spend is saved at once";
        auto revives = run.Events("song_revive");
        ASSERT_EQ(revives.size(), 1u);
        EXPECT_EQ(revives[0]["params"]["type_song"], "local_song");
    }
}

TEST(ReviveScreen, TheDeclineComesAfterFiveSecondsOfCountdownAndEndsTheGame) {
    RealRun run;
    ASSERT_NE(run.OpenSong(), nullptr);
    run.StartRun();
    run.Die();
    ReviveUI* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->CancelBtn && screen->TextCounter && screen->CircleCounter);
    std::vector<std::string> texts;
    bool declineSeenEarly = false;
    // Frame by frame until the countdown has run out (a little over 5 s since the screen opened).
    while (screen->Counter() > 0) {
        // A text is added only when it differs from the last, so the many frames that show "5"
        // leave a single entry.
        if (texts.empty() || texts.back() != screen->TextCounter->text)
            texts.push_back(screen->TextCounter->text);
        // Once true it stays true, so a button that shows for one frame and hides again is still
        // caught.
        declineSeenEarly |= screen->CancelBtn->activeInHierarchy();
        // The ring is the share of five seconds that is left: 2.5 s gives 0.5. The lower bound
        // keeps the expected value from going negative.
        EXPECT_NEAR(screen->CircleCounter->fillAmount, std::max(0.0f, screen->Counter() / 5), 1e-5);
        run.Step();
        // Stops the loop if the countdown never moves, so the test fails instead of hanging.
        ASSERT_LT(engine::Time::FrameCount(), 1e6);
    }
    // The final text is written in the frame that brings the counter to zero, when the loop has
    // already ended, so it is picked up here.
    if (texts.back() != screen->TextCounter->text) texts.push_back(screen->TextCounter->text);
    EXPECT_FALSE(declineSeenEarly) << "no decline during the countdown";
    EXPECT_EQ(texts, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_TRUE(screen->CancelBtn->activeInHierarchy());
    EXPECT_FLOAT_EQ(screen->CircleCounter->fillAmount, 0);
    // Still usable after the countdown.
    EXPECT_TRUE(screen->PayButton->gameObject()->activeInHierarchy());

    RealRun::Press(screen->CancelBtn->GetComponent<engine::UIButton>());
    // The results may load while the offer is still unloading, so both conditions are needed.
    ASSERT_TRUE(run.StepFor(3, [] { return RealRun::Loaded("GameOver") && !RealRun::Loaded("Revive"); }));
    GameplayController* c = RealRun::Controller();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsGameOver);
    EXPECT_FALSE(GameContext::State()->IsRevived);
}

TEST(ReviveScreen, AnAdRevivesWhenItsRewardIsEarnedAndAFailedAdLeavesTheOfferOpen) {
    struct Case {
        const char* name;
        AdNetwork network;
        bool revives;
    } cases[] = {
        {"the video is watched to its end", AdNetwork{.fillRate = 1, .loadDelay = 0.5f, .adSeconds = 2},
         true},
        {"no video comes", AdNetwork{.fillRate = 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealRun run(c.network);
        ASSERT_NE(run.OpenSong(), nullptr);
        run.StartRun();
        run.Die();
        ReviveUI* screen = Screen();
        ASSERT_NE(screen, nullptr);
        // Ten gems are too few for the price of 50, so a revive in this test cannot have been paid
        // for.
        RealRun::Profile()->Gem = 10;
        RealRun::Press(screen->ContinueButton.Get());
        run.Step();
        if (c.revives) {
            // Waits until the video is on the screen, so that the next check is made while it
            // plays and before its reward.
            ASSERT_TRUE(
                run.StepFor(4, [] { return sdk::ads::Mediation::Showing() != sdk::ads::ShowingKind::None; }));
            EXPECT_FALSE(GameContext::State()->IsRevived) << "nothing before the reward";
            // Six seconds cover the two-second video and the reload. As above, the offer has to be
            // gone because InGame may be active all along.
            ASSERT_TRUE(run.StepFor(6, [] {
                return engine::SceneManager::GetActiveScene().name() == "InGame" &&
                       !RealRun::Loaded("Revive");
            }));
            EXPECT_TRUE(GameContext::State()->IsRevived);
            EXPECT_EQ(RealRun::Profile()->Gem, 10) << "an ad revive costs no gems";
            EXPECT_EQ(run.Events("song_revive").size(), 1u);
            continue;
        }
        EXPECT_EQ(RealRun::BoxTitles(), std::vector<std::string>{"Loading Ad"});
        ASSERT_TRUE(run.StepFor(7, [] { return RealRun::Box("Error") != nullptr; }));
        // Box() also finds a dialog that is closing, so the extra frames let things settle before
        // the list of open ones is compared.
        run.Step(40);
        EXPECT_EQ(RealRun::BoxTitles(), std::vector<std::string>{"Error"}) << "the waiting notice has gone";
        EXPECT_EQ(RealRun::Box("Error")->Content->text,
                  "No Ads available. Please check your internet connection or try again later.");
        EXPECT_TRUE(RealRun::Loaded("Revive"));
        EXPECT_FALSE(GameContext::State()->IsRevived);
        EXPECT_TRUE(run.Events("song_revive").empty()) << "no revive is reported when none happened";
        // The player may still pay.
        RealRun::Profile()->Gem = 50;
        // Press calls onClick directly, so the error box still open on top does not get in the
        // way.
        RealRun::Press(screen->PayButton.Get());
        ASSERT_TRUE(run.StepFor(3, [] { return !RealRun::Loaded("Revive"); }));
        EXPECT_TRUE(GameContext::State()->IsRevived);
    }
}
