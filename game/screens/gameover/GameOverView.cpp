/*
 * Turns the finished run into a timed results screen. The first enable reports the result and
 * starts ResultSequence, which fixes the stars, records them, counts the gems into the profile,
 * reveals the stars and finally shows the buttons. The coroutines and the leaving handlers share
 * count_, so a count cut short by Replay, Menu or destruction is paid in full by FinishCounting.
 * The profile is looked up again after waits rather than kept across them, and the flags keep
 * rewards, ad requests and departures from happening twice.
 */
#include "screens/gameover/GameOverView.h"

#include <algorithm>
#include <chrono>

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "screens/gameover/LevelFinalizer.h"
#include "screens/gameover/ResultRules.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"
#include "songs/AudioManager.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(GameOverView)

using Talmer::Services::AdManager;
using Talmer::Services::FirebaseManager;
using Talmer::Services::SongContext;

namespace {

Ravlune::Components::Profile* PlayerProfile() { return Ravlune::Components::Profile::Current(); }

// Without a game state the run is treated as a catalogue song.
bool OwnSong() {
    GameState* gm = GameContext::State();
    return gm && gm->CustomLevel;
}

// The cast drops the fraction, so 59.9 seconds reads as 59.
int WholeSecondsSince(std::chrono::system_clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - t).count());
}

// The second timeline's scheduler belongs to the level's own templates; it is looked for by its
// registered name, so a level without one (or a build without the type) reads as none.
bool LevelHasSecondTimeline() {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("BeatsController2");
    if (!type) return false;
    bool found = false;
    // Types are matched by the address of their descriptor, so a component of another type derived
    // from this one does not count.
    engine::World::VisitLoaded(true, [&](engine::GameObject* go) {
        for (engine::Component* c : go->GetComponents<engine::Component>())
            if (&c->Type() == type) found = true;
        return !found;
    });
    return found;
}

}  // namespace

void GameOverView::DeclareFields(engine::FieldList<GameOverView>& f) {
    f.Add("PlayAgainButton", &GameOverView::PlayAgainButton)
        .Add("EndlessModeButton", &GameOverView::EndlessModeButton)
        .Add("HomeButton", &GameOverView::HomeButton)
        .Add("X5Button", &GameOverView::X5Button)
        .Add("LowStar", &GameOverView::LowStar)
        .Add("MidStar", &GameOverView::MidStar)
        .Add("HighStar", &GameOverView::HighStar)
        .Add("SongName", &GameOverView::SongName)
        .Add("Artist", &GameOverView::Artist)
        .Add("Compliment", &GameOverView::Compliment)
        .Add("ComplimentText", &GameOverView::ComplimentText)
        .Add("CollectedGemText", &GameOverView::CollectedGemText)
        .Add("ScoreText", &GameOverView::ScoreText)
        .Add("gemFx", &GameOverView::gemFx)
        .Add("GemBalanceText", &GameOverView::GemBalanceText);
}

// Replaces the button's click handler. A missing object, or one without a UIButton, is skipped, so
// a layout may leave buttons out. The handler holds a Ref instead of a raw pointer and does
// nothing once the view can no longer be reached.
void GameOverView::Wire(const engine::Ref<engine::GameObject>& button, void (GameOverView::*handler)()) {
    engine::UIButton* b = button ? button->GetComponent<engine::UIButton>() : nullptr;
    if (!b) return;
    engine::Ref<GameOverView> self(this);
    b->onClick = [self, handler] {
        if (GameOverView* v = self.Get()) (v->*handler)();
    };
}

void GameOverView::Awake() {
    auto* profile = PlayerProfile();
    // Remembered now because FinalizeResult clears the profile's flag long before ShowAd needs to
    // know whether this was the first game.
    firstTime = profile && profile->IsFirstTime;
    Wire(PlayAgainButton, &GameOverView::Replay);
    Wire(EndlessModeButton, &GameOverView::Replay);
    Wire(HomeButton, &GameOverView::Menu);
    Wire(X5Button, &GameOverView::GetX5ByRewardedAd);
}

void GameOverView::SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void GameOverView::OnEnable() {
    // Enabling the screen again must not report the result or pay the gems a second time.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    // Hidden until reached, whatever the layout left on.
    for (auto* part : {&LowStar, &MidStar, &HighStar, &Compliment, &X5Button}) SetShown(*part, false);
    auto* a = app();
    GameplayModel* model = a ? a->model.Get() : nullptr;
    // CountGems and the x5 offer both depend on this amount, so a negative model value is brought
    // up to 0.
    collectedGems_ = model ? std::max(0, model->CollectedGems()) : 0;

    SendResult();
    if (a && a->controller) a->controller->Analytics_GameOver();
    StartCoroutine(ResultSequence());
    ShowSongTitle();
    if (CollectedGemText) CollectedGemText->text = GameOverRules::GemText(collectedGems_);
    ShowBalance();
    gotX5Reward = false;
    // Hiding these after the sequence has started is harmless: it shows them only after its star
    // waits, at least 1.8 seconds in.
    for (auto* button : {&PlayAgainButton, &EndlessModeButton, &HomeButton}) SetShown(*button, false);
}

// Covers a screen that is removed without Replay or Menu; after either of those the count is
// already closed and this does nothing.
void GameOverView::OnDestroy() { FinishCounting(); }

// ---- what the screen reports and records ----------------------------------------------------------

void GameOverView::SendResult() {
    // Gathers the result for analytics with a fallback for each absent source: progress and score
    // become 0, note index and time stay -1. The note fields are also left at -1 for the player's
    // own songs and for levels that do not load their data automatically.
    auto* a = app();
    GameplayController* controller = a ? a->controller.Get() : nullptr;
    GameplayModel* model = a ? a->model.Get() : nullptr;
    float gameProgress = controller ? controller->GameProgress : 0;
    int noteIndex = -1, noteTime = -1;
    ::BeatsController* beats = controller ? controller->BeatsController.Get() : nullptr;
    if (!OwnSong() && beats && beats->AutoGetLevelData) {
        noteIndex = beats->CurrentIndex();
        auto* reader = GameContext::Get<ContentReader>();
        if (reader && !reader->LevelData().empty()) {
            // The index can stand outside the list, for instance one past the last note. With 120
            // notes, 120 reads entry 119 and -1 reads entry 0; the index itself is reported
            // unclamped.
            int i = std::clamp(noteIndex, 0, static_cast<int>(reader->LevelData().size()) - 1);
            noteTime = static_cast<int>(reader->LevelData()[static_cast<std::size_t>(i)].timeAppear);
        }
    }
    FirebaseManager::LogEvent_SongResult(
        GameplayController::CurrentSongContext(),
        GameplayController::FailProgress(gameProgress, GameContext::Run().SpeedScale),
        model ? model->Score() : 0, WholeSecondsSince(GameContext::Run().StartTime), noteIndex, noteTime,
        collectedGems_, "gem");
}

void GameOverView::ShowSongTitle() {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    std::string name, artist;
    if (OwnSong()) {
        if (catalogue && catalogue->Song) name = catalogue->Song->name;
    } else if (auto song = catalogue ? catalogue->GetCurrentSong() : nullptr) {
        name = song->Name;
        artist = song->Artist;
    }
    // Assigned even when empty, so an own song, which has no artist here, does not keep the
    // layout's text.
    if (SongName) SongName->text = name;
    if (Artist) Artist->text = artist;
}

// Needs totalStars to be set already. The compliment is written before the profile check, so it is
// right even when there is no profile to record into. Own songs are keyed by file path; a
// catalogue song is recorded only if the catalogue knows the current one.
void GameOverView::FinalizeResult() {
    auto* a = app();
    GameplayModel* model = a ? a->model.Get() : nullptr;
    int score = model ? model->Score() : 0;
    int lives = model ? model->Life : 0;
    if (ComplimentText) ComplimentText->text = GameOverRules::ComplimentFor(totalStars, lives);
    auto* profile = PlayerProfile();
    if (!profile) return;
    if (OwnSong()) {
        LevelFinalizer::FinalizeCustomLevel(*profile, GameContext::Run().CustomSongPath, totalStars, score);
        return;
    }
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (auto song = catalogue ? catalogue->GetCurrentSong() : nullptr)
        LevelFinalizer::FinalizeLevel(*profile, *song, totalStars, score, LevelHasSecondTimeline());
}

// ---- the result sequence --------------------------------------------------------------------------

engine::Routine GameOverView::ResultSequence() {
    auto* a = app();
    GameplayController* controller = a ? a->controller.Get() : nullptr;
    GameOverRules::Stars stars =
        GameOverRules::StarsFor(controller ? controller->GameProgress : 0, GameContext::Run().SpeedScale);
    // Both values come from one call, so the number recorded and the stars lit agree.
    // FinalizeResult reads totalStars and the star loop reads progress_; an endless run has 100
    // here and lights all three.
    totalStars = stars.count;
    progress_ = stars.progress;
    FinalizeResult();

    if (collectedGems_ > 0) {
        // Owed from now on: leaving (or quitting) before the count ends still pays them.
        if (auto* profile = PlayerProfile()) count_.Begin(*profile, collectedGems_);
        co_await engine::WaitForSeconds(1.0f);
        if (gemFx) gemFx->SetTrigger("gemfx");
        co_await engine::WaitForSeconds(1.0f);
        Play("fx-several-coins");
        co_await engine::WaitForSeconds(0.2f);
        co_await CountGems(true);
        // FinalizeResult saved before the first gem was added, so the counted gems need this
        // second save.
        if (auto* profile = PlayerProfile()) LevelFinalizer::Save(*profile);
        // The offer exists only when gems were won, since five times nothing is nothing, and it
        // appears only after the first count has ended.
        if (!gotX5Reward) SetShown(X5Button, true);
    }

    // One row per star: the object to show, the lowest progress that earns it, and the pause in
    // seconds that follows. A progress of 70 passes 30 and 66 but not 99, so two stars appear.
    struct StarStep {
        engine::Ref<engine::GameObject>* star;
        float from, wait;
    };
    for (StarStep s :
         {StarStep{&LowStar, 30, 0.4f}, StarStep{&MidStar, 66, 0.4f}, StarStep{&HighStar, 99, 0.5f}}) {
        if (progress_ >= s.from) {
            SetShown(*s.star, true);
            Play("fx-star-archieved");
        }
        // The pause runs for unearned stars too, so this part takes 1.3 seconds whatever the
        // result.
        co_await engine::WaitForSeconds(s.wait);
    }
    // One star or none gets no compliment, although FinalizeResult has filled in its text.
    if (totalStars >= 2) {
        SetShown(Compliment, true);
        PlayDelayed("fx-perfect", 0.8f);
        co_await engine::WaitForSeconds(0.5f);
    }

    if (auto* own = GetComponent<Animator>()) own->SetTrigger("Realignment");
    if (ScoreText) {
        GameplayModel* model = a ? a->model.Get() : nullptr;
        ScoreText->text = std::to_string(model ? model->Score() : 0);
    }
    co_await engine::WaitForSeconds(0.5f);

    ChooseReplayButton();
    Play("fx-tap");
    co_await engine::WaitForSeconds(0.25f);
    SetShown(HomeButton, true);
    Play("fx-tap");
    // Set only once both the replay button and the home button are on screen.
    sequenceDone_ = true;
    // Runs as a separate coroutine so that its two-second delay does not hold this one open.
    StartCoroutine(ImpressionLater());
}

// Pays one gem per fixed update until the target is reached, with the sound on every even balance:
// three gems on top of 100 give 101 silent, 102 with sound, 103 silent. If FinishCounting pays the
// rest during a wait, Counting() turns false and the loop ends without paying again.
engine::Routine GameOverView::CountGems(bool withSound) {
    auto* profile = PlayerProfile();
    while (profile && count_.Counting()) {
        bool even = count_.Step(*profile);
        ShowBalance();
        if (even && withSound) Play("fx-gem-count");
        // Leaves right after the last gem, so the caller does not wait one more update.
        if (!count_.Counting()) break;
        co_await engine::WaitForFixedUpdate();
        // The current profile may have changed or gone during the wait, so the old pointer is not
        // reused.
        profile = PlayerProfile();
    }
}

engine::Routine GameOverView::ImpressionLater() {
    co_await engine::WaitForSeconds(2.0f);
    FirebaseManager::LogEvent_SongImpression(GameplayController::CurrentSongContext());
}

// Shows exactly one of the two replay buttons. An earlier 3-star result is enough for endless:
// with a best of 3 and 1 star now, the endless button still appears.
void GameOverView::ChooseReplayButton() {
    bool endless = false;
    auto* profile = PlayerProfile();
    if (OwnSong()) {
        if (profile) {
            // find() is used so that looking up an unrecorded path does not add an entry to the
            // profile.
            auto it = profile->Stars.find(GameContext::Run().CustomSongPath);
            endless = it != profile->Stars.end() && std::max(it->second, totalStars) == 3;
        }
    } else if (AudioManager* catalogue = GameContext::Get<AudioManager>()) {
        if (auto song = catalogue->GetCurrentSong()) {
            // The unlock is kept on the song's record and is never taken back here, so a weaker
            // run later still offers endless.
            if (!song->EndlessUnlocked && totalStars == 3) song->EndlessUnlocked = true;
            endless = song->EndlessUnlocked;
        }
    }
    SetShown(endless ? EndlessModeButton : PlayAgainButton, true);
}

// ---- five times the gems --------------------------------------------------------------------------

void GameOverView::GetX5ByRewardedAd() {
    // One reward per result, and one request at a time.
    if (gotX5Reward || x5Requested_ || leaving_) return;
    // Set before the ad is asked for, so a callback that fires straight away finds it in place.
    // Only the failure callback clears it, which lets the player try again; after a success
    // gotX5Reward blocks further requests.
    x5Requested_ = true;
    SongContext song = GameplayController::CurrentSongContext();
    // The ad can outlast this screen, so each callback goes through the Ref and gives up when the
    // view is gone.
    engine::Ref<GameOverView> self(this);
    AdManager::ShowRewardedAd(
        song.isLocalSong, song.songId, song.songName, AdManager::AdContext_Screen::result_game, song.level,
        AdManager::AdContext_Type::X2diamond,
        [self] {
            GameOverView* v = self.Get();
            // A repeated success callback would otherwise start a second payout.
            if (!v || v->gotX5Reward) return;
            v->gotX5Reward = true;
            v->StartCoroutine(v->X5Sequence());
        },
        [self] {
            GameOverView* v = self.Get();
            if (!v) return;
            v->x5Requested_ = false;
            v->waiting_.OnRewardedAdFailed();
        },
        [self] {
            if (GameOverView* v = self.Get()) v->waiting_.WaitForAdReadyPopup();
        },
        [self] {
            if (GameOverView* v = self.Get()) v->waiting_.WaitForAdReadyClose();
        });
}

// Pays the extra gems after the ad. The text shows the full amount while the count adds only four
// times the gems, as the first count has paid them once: for 10 gems the text reads "+50", with 10
// already in the balance and 40 to come.
engine::Routine GameOverView::X5Sequence() {
    SetShown(X5Button, false);  // the reward is taken
    if (CollectedGemText) CollectedGemText->text = GameOverRules::GemText(5 * collectedGems_);
    if (gemFx) gemFx->SetTrigger("gemfx");
    auto* profile = PlayerProfile();
    if (!profile) co_return;
    // Owed from now on, like the first count.
    count_.Begin(*profile, 4 * collectedGems_);
    co_await engine::WaitForSeconds(1.0f);
    Play("fx-several-coins");
    co_await engine::WaitForSeconds(0.2f);
    co_await CountGems(false);
    if ((profile = PlayerProfile())) LevelFinalizer::Save(*profile);
}

// ---- leaving --------------------------------------------------------------------------------------

void GameOverView::FinishCounting() {
    auto* profile = PlayerProfile();
    if (!profile || !count_.Finish(*profile)) return;
    ShowBalance();
    LevelFinalizer::Save(*profile);
}

bool GameOverView::ShowAd() {
    if (firstTime) {
        // Normally FinalizeResult has cleared this already; it is still set when no current song
        // was found to record. A first game ends without an interstitial in both cases.
        if (auto* profile = PlayerProfile(); profile && profile->IsFirstTime) {
            profile->IsFirstTime = false;
            LevelFinalizer::Save(*profile);
        }
        return false;
    }
    // No interstitial follows a rewarded ad already earned, nor a run without a star.
    if (gotX5Reward || totalStars == 0) return false;
    SongContext song = GameplayController::CurrentSongContext();
    AdManager::ShowInterstitialAd(song.isLocalSong, song.songId, song.songName,
                                  AdManager::AdContext_Screen::result_game, song.level, nullptr);
    return true;
}

void GameOverView::Replay() {
    if (leaving_) return;
    // Shared with Menu, so only the first tap on either way out has an effect, and a pending x5
    // offer can no longer be requested.
    leaving_ = true;
    // Gems are settled before the ad and the scene change, either of which may interrupt the
    // count.
    FinishCounting();
    ShowAd();
    StartCoroutine(ReplayRoutine());
}

engine::Routine GameOverView::ReplayRoutine() {
    // Taken before the frame waits, so they are part of the measured loading time.
    GameContext::Run().LoadingBeginTime = std::chrono::system_clock::now();
    SongContext song = GameplayController::CurrentSongContext();
    song.songType = FirebaseManager::SongType::song_list;
    FirebaseManager::LogEvent_SongStart(song, FirebaseManager::ItemSource::Replay);
    co_await engine::WaitForEndOfFrame();
    GameState* gm = GameContext::State();
    // The revive data is reset before the scene is requested, so the new run does not start with
    // the old run's.
    if (gm) gm->ResetReviveData();
    co_await engine::WaitForEndOfFrame();
    engine::SceneManager::LoadSceneAsync(gm && gm->CustomLevel ? gm->CustomSongSceneName : "InGame");
}

void GameOverView::Menu() {
    if (leaving_) return;
    leaving_ = true;
    FinishCounting();
    ShowAd();
    if (GameState* gm = GameContext::State()) gm->BackToMenu();
}

// ---- what the player sees and hears ---------------------------------------------------------------

void GameOverView::ShowBalance() {
    auto* profile = PlayerProfile();
    if (GemBalanceText && profile) GemBalanceText->text = std::to_string(profile->Gem);
}

// The observer is told even when no sound controller exists.
void GameOverView::Play(const std::string& effect) {
    if (auto* sfx = AudioController::CurrentSfx()) sfx->Play(effect);
    if (EffectPlayed) EffectPlayed(effect);
}

// The observer hears of the effect at once, not after the delay.
void GameOverView::PlayDelayed(const std::string& effect, float seconds) {
    if (auto* sfx = AudioController::CurrentSfx()) sfx->PlayDelay(effect, seconds);
    if (EffectPlayed) EffectPlayed(effect);
}
