// The results screen as a player meets it at the end of a run: the stars and the compliment, the
// gems counted into the balance, five times the gems for a rewarded ad, replay or endless, home,
// the interstitial on leaving, the result in the save file on disk, and the end of the tutorial.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ResultsWorld.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/graphics/UI.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "screens/gameover/GameOverView.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "songs/AudioManager.h"
#include "stage/anim/Animator.h"

using namespace results_test;

namespace {

// Log text by which the tests recognise a request for an interstitial. They start a log capture
// just before the tap on home or replay and search it right after, so a request logged earlier
// does not count.
constexpr const char* kInterstitialAsked = "[AdManager] ShowInterstitialAd()";

// The profile in memory, as the running game sees it; what has reached the disk is read through
// SavedProfile() instead. The pointer is dereferenced unchecked, so a current profile must exist,
// which is why the tests boot first.
Ravlune::Components::Profile& Player() { return *Ravlune::Components::Profile::Current(); }

// An object whose parent is inactive counts as hidden, and so does a null reference.
// EXPECT_FALSE(Shown(x)) therefore also passes when x is not set.
bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

std::shared_ptr<SongData> Song() { return GameContext::Get<AudioManager>()->GetSongByID(kSong); }

// A sound effect with the gem balance at the moment it played, which ties each sound to an exact
// point of the count.
struct Heard {
    std::string effect;
    int balance;
};

}  // namespace

// Follows one result through both payments: the gems of the run are counted, the sequence
// finishes, and only then is the rewarded ad taken. The order of the steps matters, because each
// expected balance builds on the one before.
TEST(Results, ADeathAt65PercentCountsSevenGemsOneByOneAndTheAdAddsFourTimesMore) {
    ResultsWorld w({.profile = [](::Profile& p) { p.Gem = 100; }});
    w.Boot();
    w.PlaySong();
    std::vector<Heard> heard;
    // Set before EndRun() so that no sound of the results is missed. The balance is read inside
    // the callback, since by the end of the count it would be 107 for every sound.
    GameOverView::EffectPlayed = [&](const std::string& e) { heard.push_back({e, Player().Gem}); };
    GameOverView& results = w.EndRun({.progress = 65, .gems = 7, .lives = 0, .score = 42});

    EXPECT_EQ(results.CollectedGemText->text, "+7");
    auto result = w.LastEvent("song_result");
    EXPECT_EQ(result["progress"], "65");
    EXPECT_EQ(result["score"], "42");
    EXPECT_EQ(result["currency"], "7");
    EXPECT_EQ(result["type_currency"], "gem");
    EXPECT_EQ(result["level"], std::to_string(GameContext::Get<AudioManager>()->GetIndexOf(kSong) + 1));
    EXPECT_EQ(results.SongName->text, "First Light");
    EXPECT_EQ(results.Artist->text, "Ravlune Studio");
    // The balance climbs by one gem a physics step, from 101 to 107.
    std::vector<int> balances;
    // The predicate notes each change of the balance. The first entry needs a move away from 100,
    // later ones a difference from the last entry. Once counting has begun, a step without a
    // change adds -1 and so breaks the comparison below; steps before the first gem are ignored.
    ASSERT_TRUE(w.StepUntil([&] {
        if (balances.empty() ? Player().Gem != 100 : Player().Gem != balances.back())
            balances.push_back(Player().Gem);
        else if (!balances.empty() && balances.back() != 107)
            balances.push_back(-1);  // a step without a gem
        // The balance alone is not enough to stop on: the count itself must have ended too, so
        // that the sounds and the save file are checked after it.
        return Player().Gem == 107 && !results.Counting();
    }));
    EXPECT_EQ(balances, (std::vector<int>{101, 102, 103, 104, 105, 106, 107}));
    std::vector<int> counted;
    // Leaves out the other effects. Of the balances 101 to 107 only 102, 104 and 106 are even, so
    // seven gems give three counting sounds.
    for (const Heard& h : heard)
        if (h.effect == "fx-gem-count") counted.push_back(h.balance);
    EXPECT_EQ(counted, (std::vector<int>{102, 104, 106})) << "the counting sound plays on every even balance";
    EXPECT_EQ(w.SavedProfile().Gem, 107) << "the counted gems are saved";

    // The stars, the score and the buttons are checked in their final state, so the whole sequence
    // has to finish first.
    w.UntilSequenceDone();
    EXPECT_EQ(results.TotalStars(), 1);
    EXPECT_TRUE(Shown(results.LowStar));
    EXPECT_FALSE(Shown(results.MidStar));
    EXPECT_FALSE(Shown(results.HighStar));
    EXPECT_FALSE(Shown(results.Compliment)) << "one star earns no compliment";
    EXPECT_TRUE(Shown(results.X5Button));
    EXPECT_TRUE(Shown(results.PlayAgainButton));
    EXPECT_FALSE(Shown(results.EndlessModeButton));
    EXPECT_TRUE(Shown(results.HomeButton));
    EXPECT_EQ(results.ScoreText->text, "42");
    EXPECT_EQ(w.EventCount("song_impression"), 0);
    // The count of 0 above shows that the event is not sent with the button itself; 2.1 s then
    // passes the delay with 0.1 s to spare, and the event must have come exactly once.
    w.StepSeconds(2.1);
    EXPECT_EQ(w.EventCount("song_impression"), 1) << "2 s after the home button shows";

    w.Tap(results.X5Button.Get());
    // GotX5Reward() can be true while gems are still being counted, so both conditions are needed
    // before the balance is compared.
    ASSERT_TRUE(w.StepUntil([&] { return results.GotX5Reward() && !results.Counting(); }))
        << "the rewarded video did not pay";
    // The first count has already paid one share of 7, so the ad adds 4 x 7 = 28 and 107 becomes
    // 135. The text shows the total for the run, 5 x 7 = 35.
    EXPECT_EQ(Player().Gem, 135);
    EXPECT_EQ(results.CollectedGemText->text, "+35");
    EXPECT_EQ(w.SavedProfile().Gem, 135);
    EXPECT_FALSE(Shown(results.X5Button)) << "one reward per result";
}

// The two finished runs differ only in lives: 5 left gives the perfect compliment, 4 the all-stars
// one, both with three stars. Of the deaths, 70 percent earns two stars and 29 percent none; the
// 65 percent of the test above earns one.
TEST(Results, StarsAndTheComplimentFollowHowFarTheRunGot) {
    struct Case {
        const char* what;
        RunEnd end;
        int stars;
        const char* compliment;  // nullptr: none shown
        // Whether the results offer endless mode in place of replay and the song is marked as
        // unlocked for it. In these rows that goes with a finished run.
        bool endless;
    } cases[] = {
        {"a finished song without losing a life",
         {.progress = 100, .lives = 5, .finished = true},
         3,
         "P E R F E C T !",
         true},
        {"a finished song with one life lost",
         {.progress = 100, .lives = 4, .finished = true},
         3,
         "A L L S T A R S !",
         true},
        {"a death at 70 %", {.progress = 70, .gems = 2}, 2, "N I C E", false},
        {"a death at 29 %", {.progress = 29}, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row, so that stars or an endless mode earned in one row do not
        // change how the next one plays.
        ResultsWorld w;
        w.Boot();
        w.PlaySong();
        GameOverView& results = w.EndRun(c.end);
        w.UntilSequenceDone();
        EXPECT_EQ(results.TotalStars(), c.stars);
        // The star objects add up instead of replacing each other: two stars show the low and the
        // mid one, three show all of them.
        EXPECT_EQ(Shown(results.LowStar), c.stars >= 1);
        EXPECT_EQ(Shown(results.MidStar), c.stars >= 2);
        EXPECT_EQ(Shown(results.HighStar), c.stars >= 3);
        EXPECT_EQ(Shown(results.Compliment), c.compliment != nullptr);
        // A null compliment must not reach the comparison, which would read it as a C string.
        if (c.compliment) {
            EXPECT_EQ(results.ComplimentText->text, c.compliment);
        }
        EXPECT_EQ(Shown(results.EndlessModeButton), c.endless);
        // Replay and endless exclude each other, so exactly one of the two buttons is expected in
        // every row.
        EXPECT_EQ(Shown(results.PlayAgainButton), !c.endless);
        EXPECT_EQ(Song()->EndlessUnlocked, c.endless);
    }
}

TEST(Results, WithoutGemsThereIsNoCountNorAdAndTheFirstStarComesAtOnce) {
    ResultsWorld w({.profile = [](::Profile& p) { p.Gem = 30; }});
    w.Boot();
    w.PlaySong();
    std::vector<Heard> heard;
    GameOverView::EffectPlayed = [&](const std::string& e) { heard.push_back({e, Player().Gem}); };
    GameOverView& results = w.EndRun({.progress = 50, .gems = 0});
    // A single step is enough here because there is no gem count for the star to wait for.
    w.h().Step();
    EXPECT_TRUE(Shown(results.LowStar)) << "the low star follows immediately";
    EXPECT_EQ(results.CollectedGemText->text, "+0");
    // The button is watched during the whole sequence, not just at its end, so that one shown
    // briefly and hidden again would fail the test too.
    bool x5Seen = false;
    ASSERT_TRUE(w.StepUntil([&] {
        x5Seen = x5Seen || Shown(results.X5Button);
        return results.SequenceDone();
    }));
    EXPECT_FALSE(x5Seen);
    // No trigger and no coin sound: a result of zero gems must not start the gem effects at all,
    // and the balance stays at 30.
    EXPECT_EQ(results.gemFx->TriggerCount("gemfx"), 0);
    for (const Heard& h : heard) EXPECT_NE(h.effect, "fx-several-coins");
    EXPECT_EQ(Player().Gem, 30);
}

TEST(Results, AnEndlessRunThatDiesAtTenPercentStillGetsThreeStars) {
    ResultsWorld w({.profile = [](::Profile& p) { p.Stars[kSong] = 3; }});
    w.Boot();
    w.PlaySong();
    // Stops the test if the run is not an endless one, since the three stars below would then
    // prove nothing: on a normal run 10 percent earns no star.
    ASSERT_FLOAT_EQ(GameContext::Run().SpeedScale, 1.25f) << "a 3-star song replays as endless mode";
    GameOverView& results = w.EndRun({.progress = 10, .gems = 0, .lives = 0, .score = 3});
    w.UntilSequenceDone();
    EXPECT_EQ(results.TotalStars(), 3);
    EXPECT_TRUE(Shown(results.LowStar) && Shown(results.MidStar) && Shown(results.HighStar));
    // The run ended with no lives left, so its three stars come with the all-stars compliment and
    // not with the perfect one.
    EXPECT_EQ(results.ComplimentText->text, "A L L S T A R S !");
    EXPECT_TRUE(Shown(results.EndlessModeButton));
    EXPECT_EQ(w.SavedProfile().Stars.at(kSong), 3);
}

// Each row sets a result against what the profile held before. A run of 40 percent with score 42
// leaves the stored 2 stars and 500 alone, a finished one with 900 replaces 1 star and 10, and
// without an earlier entry the result itself is stored.
TEST(Results, TheResultReachesTheSaveFileOnDisk) {
    struct Case {
        const char* what;
        // An empty optional means that the profile has no entry for the song, which is not the
        // same as a stored zero.
        std::optional<int> storedStars, storedScore;
        RunEnd end;
        int stars, score;
    } cases[] = {
        {"a worse run keeps the best", 2, 500, {.progress = 40, .score = 42}, 2, 500},
        {"a better run replaces it",
         1,
         10,
         {.progress = 100, .lives = 5, .score = 900, .finished = true},
         3,
         900},
        {"the first result of the song", std::nullopt, std::nullopt, {.progress = 70, .score = 5}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsWorld w({.profile = [&](::Profile& p) {
            if (c.storedStars) p.Stars[kSong] = *c.storedStars;
            if (c.storedScore) p.HighScore[kSong] = *c.storedScore;
            // Starting from 3 shows that the counter is raised by one and not set to a fixed
            // value.
            p.UserProgression = 3;
        }});
        w.Boot();
        w.PlaySong();
        w.EndRun(c.end);
        // The sequence is deliberately not awaited: one step after the end of the run the result
        // must be on disk, so a player who quits during the stars keeps it.
        w.h().Step();
        ProfileStorage saved = w.SavedProfile();
        EXPECT_EQ(saved.Stars.at(kSong), c.stars);
        // The high scores are optional in the saved data, so their presence is asserted before
        // they are read through the arrow.
        ASSERT_TRUE(saved.HighScore.has_value());
        EXPECT_EQ(saved.HighScore->at(kSong), c.score);
        EXPECT_EQ(saved.UserProgression, 4) << "one more game over";
        EXPECT_FALSE(saved.AdvancedModeUnlocked) << "the song has no second timeline";
        EXPECT_EQ(Song()->Stars, c.stars) << "the song list shows the best stars";
    }
}

// In these rows an interstitial is asked for when the run earned a star and the x5 reward was not
// taken. Whether the player leaves by home or by replay makes no difference.
TEST(Results, LeavingShowsAnInterstitialOnlyAfterAResultWorthIt) {
    struct Case {
        const char* what;
        RunEnd end;
        // Rows that take the reward need gems, because the x5 button is not shown for a result
        // without them.
        bool takeX5;
        bool replay;  // else home
        bool interstitial;
    } cases[] = {
        {"one star, home", {.progress = 40, .gems = 1}, false, false, true},
        {"one star, replay", {.progress = 40}, false, true, true},
        {"after the x5 reward, home", {.progress = 40, .gems = 2}, true, false, false},
        {"after the x5 reward, replay", {.progress = 40, .gems = 2}, true, true, false},
        {"no star, home", {.progress = 10}, false, false, false},
        {"no star, replay", {.progress = 10}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsWorld w;
        w.Boot();
        w.PlaySong();
        GameOverView& results = w.EndRun(c.end);
        w.UntilSequenceDone();
        if (c.takeX5) {
            w.Tap(results.X5Button.Get());
            ASSERT_TRUE(w.StepUntil([&] { return results.GotX5Reward() && !results.Counting(); }));
        }
        // Capturing starts after the reward has been counted, which keeps the log of the rewarded
        // ad out of the search.
        engine::log::StartCapture();
        // Every run here dies before the end of the song, so the button for playing again is the
        // normal replay and not the endless one.
        w.Tap((c.replay ? results.PlayAgainButton : results.HomeButton).Get());
        bool asked = engine::log::CapturedContains(kInterstitialAsked);
        engine::log::StopCapture();
        EXPECT_EQ(asked, c.interstitial);
        if (c.replay) {
            auto start = w.LastEvent("song_start");
            EXPECT_EQ(start["item_source"], "Replay");
            EXPECT_EQ(start["type_song"], "song_list");
        }
        const char* next = c.replay ? "InGame" : "Menu";
        // An active next scene alone would not show that the results were closed, so the wait asks
        // for both.
        EXPECT_TRUE(w.StepUntil([&] {
            return !engine::SceneManager::GetSceneByName("GameOver").isLoaded() &&
                   ResultsWorld::ActiveScene() == next;
        })) << "the screen did not lead on to "
            << next;
    }
}

// With a fill rate of 0 the tap leads from the waiting notice to the error and pays nothing: the
// balance stays at 20 + 4 = 24.
TEST(Results, WhenNoAdComesTheErrorIsShownAndTheScreenStaysUsable) {
    ResultsWorld w({.profile = [](::Profile& p) { p.Gem = 20; }, .adFillRate = 0});
    w.Boot();
    w.PlaySong();
    GameOverView& results = w.EndRun({.progress = 40, .gems = 4});
    w.UntilSequenceDone();
    w.Tap(results.X5Button.Get());
    // Returns the titles of all message boxes found. Comparing the whole list also proves that
    // just one box is open, so a notice left behind the error would fail.
    auto shownTitles = [] {
        std::vector<std::string> titles;
        for (auto* box : engine::World::FindObjectsOfType<MessageBoxUI>()) titles.push_back(box->Title->text);
        return titles;
    };
    EXPECT_EQ(shownTitles(), std::vector<std::string>{"Loading Ad"});
    ASSERT_TRUE(w.StepUntil([&] { return shownTitles() == std::vector<std::string>{"Error"}; }))
        << "the waiting notice gives way to the error";
    MessageBoxUI* error = engine::World::FindObjectOfType<MessageBoxUI>();
    EXPECT_EQ(error->Content->text,
              "No Ads available. Please check your internet connection or try again later.");
    EXPECT_FALSE(results.GotX5Reward());
    EXPECT_EQ(Player().Gem, 24);
    w.Tap(error->OkButton.Get());
    // The error has to be gone before the second tap, so that the list then holds only what that
    // tap opened.
    ASSERT_TRUE(w.StepUntil([&] { return shownTitles().empty(); }));
    EXPECT_TRUE(Shown(results.X5Button)) << "the player may try again";
    w.Tap(results.X5Button.Get());
    EXPECT_EQ(shownTitles(), std::vector<std::string>{"Loading Ad"}) << "a second try asks again";
}

// The balance is 10 + 6 = 16 after the first count, and the reward adds 4 x 6 = 24 to make 40.
// What is still uncounted when home is tapped has to be paid by that tap.
TEST(Results, LeavingWhileTheRewardIsCountedStillPaysAllOfIt) {
    ResultsWorld w({.profile = [](::Profile& p) { p.Gem = 10; }});
    w.Boot();
    w.PlaySong();
    GameOverView& results = w.EndRun({.progress = 40, .gems = 6});
    w.UntilSequenceDone();
    w.Tap(results.X5Button.Get());
    // Waits for the reward only, not for the end of its count as the other tests do, so that the
    // tap on home falls into the count.
    ASSERT_TRUE(w.StepUntil([&] { return results.GotX5Reward(); }));
    // Guards the setup: if the count were already over, the test would pass without trying the
    // early exit.
    ASSERT_LT(Player().Gem, 10 + 30) << "the reward is still being counted";
    w.Tap(results.HomeButton.Get());
    EXPECT_EQ(Player().Gem, 40);
    EXPECT_EQ(w.SavedProfile().Gem, 40) << "the whole reward is saved";
    ASSERT_TRUE(w.StepUntil([] { return ResultsWorld::ActiveScene() == "Menu"; }));
    // Checked again in the menu, where a count that went on after the payment would have pushed
    // the balance above 40.
    EXPECT_EQ(Player().Gem, 40);
}

TEST(Results, TheFirstGameEndsTheTutorialForGoodWithoutAnAd) {
    // QuitOnTheResults taps nothing: the world is simply destroyed at the end of its block while
    // the results are still up.
    enum class Leave { QuitOnTheResults, Home, Replay };
    for (Leave leave : {Leave::QuitOnTheResults, Leave::Home, Leave::Replay}) {
        SCOPED_TRACE(static_cast<int>(leave));
        // The folder belongs to the round and not to a world, so the second start finds the save
        // file of the first.
        std::string dir = engine::testkit::MakeTempDir("ravlune-results");
        {
            ResultsWorld w({.firstStart = true, .dataDir = dir});
            w.Boot();
            // The first start leads straight into the tutorial run, so there is no PlaySong()
            // before EndRun().
            ASSERT_TRUE(GameContext::State()->TutorialMode);
            GameOverView& results = w.EndRun({.progress = 45, .gems = 3, .lives = 0, .score = 8});
            EXPECT_TRUE(engine::SceneManager::GetSceneByName("Credits").isLoaded())
                << "the credits came first";
            EXPECT_TRUE(results.FirstTime());
            w.h().Step();
            EXPECT_FALSE(w.SavedProfile().IsFirstTime) << "the end of the first game is saved at once";

            // The results draw above everything of the run, the credits included.
            engine::Canvas* own = results.GetComponentInParent<engine::Canvas>();
            ASSERT_NE(own, nullptr);
            // Counts the canvases compared, since a loop that found none would pass without
            // checking anything.
            int below = 0;
            for (engine::Canvas* c : engine::World::FindObjectsOfType<engine::Canvas>()) {
                std::string scene = engine::Scene(c->gameObject()->sceneId()).name();
                // Only the run and the credits are compared; the results canvas would fail a
                // strict less-than against itself.
                if (scene == "InGame" || scene == "Credits") {
                    EXPECT_LT(c->sortingOrder, own->sortingOrder) << scene;
                    ++below;
                }
            }
            // The run's HUD at least; the credits close themselves once the results are up.
            EXPECT_GE(below, 1);
            engine::GameObject* backdrop = own->gameObject()->transform.GetChild(0)->gameObject();
            auto* image = backdrop->GetComponent<engine::UIImage>();
            ASSERT_NE(image, nullptr);
            // Both colours of the gradient must be opaque, or the run below would show through.
            EXPECT_EQ(image->color.a, 1.0f);
            EXPECT_EQ(image->gradientBottom.a, 1.0f);
            auto full = own->GetComponent<engine::UIRect>()->PixelRect();
            auto covered = backdrop->GetComponent<engine::UIRect>()->PixelRect();
            EXPECT_TRUE(covered.x <= full.x && covered.y <= full.y && covered.w >= full.w &&
                        covered.h >= full.h);

            if (leave != Leave::QuitOnTheResults) {
                w.UntilSequenceDone();
                engine::log::StartCapture();
                w.Tap((leave == Leave::Home ? results.HomeButton : results.PlayAgainButton).Get());
                // A run of 45 percent earns a star and would otherwise ask for an interstitial, so
                // only the first game can explain its absence.
                EXPECT_FALSE(engine::log::CapturedContains(kInterstitialAsked))
                    << "no ad after the first game";
                engine::log::StopCapture();
                const char* next = leave == Leave::Home ? "Menu" : "InGame";
                EXPECT_TRUE(w.StepUntil([&] {
                    return ResultsWorld::ActiveScene() == next &&
                           !engine::SceneManager::GetSceneByName("GameOver").isLoaded();
                }));
            }
        }
        {
            // Opens the same folder and keeps the save file, so the first screen depends on what
            // the first world wrote. That world has been destroyed by now, as in a real restart.
            ResultsWorld again({.dataDir = dir, .keepSaveFile = true});
            EXPECT_EQ(again.BootToFirstScreen(), "Menu") << "the next start does not play the tutorial again";
        }
        // With an error code remove_all() does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
