#pragma once
// The results screen, opened on top of the run when it ends: it reports the result, records it in
// the profile, counts the gems won into the balance, offers five times the gems for a rewarded ad,
// reveals the stars and the compliment, then offers replay (endless once the song has 3 stars) and
// home. Leaving may show an interstitial ad.
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/graphics/UI.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"
#include "screens/gameover/GemCount.h"
#include "screens/messagebox/AdWaiting.h"

class Animator;

class GameOverView : public Ravlune::AMVC::ViewOf<GameplayApplication> {
    ENGINE_COMPONENT(GameOverView)
public:
    // Scene data. The buttons are wired here: replay and endless to Replay(), home to Menu(), x5
    // to GetX5ByRewardedAd().
    engine::Ref<engine::GameObject> PlayAgainButton;
    engine::Ref<engine::GameObject> EndlessModeButton;
    engine::Ref<engine::GameObject> HomeButton;
    engine::Ref<engine::GameObject> X5Button;
    engine::Ref<engine::GameObject> LowStar, MidStar, HighStar;
    engine::Ref<engine::UIText> SongName;
    engine::Ref<engine::UIText> Artist;
    engine::Ref<engine::GameObject> Compliment;
    engine::Ref<engine::UIText> ComplimentText;
    engine::Ref<engine::UIText> CollectedGemText;
    engine::Ref<engine::UIText> ScoreText;
    engine::Ref<Animator> gemFx;
    engine::Ref<engine::UIText> GemBalanceText;  // the balance as it counts up (optional)

    // Every effect the screen plays, as it plays it (for observers such as tests).
    static inline std::function<void(const std::string& effect)> EffectPlayed;

    static void DeclareFields(engine::FieldList<GameOverView>& f);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void Replay();
    void Menu();
    void GetX5ByRewardedAd();

    int TotalStars() const { return totalStars; }
    bool FirstTime() const { return firstTime; }
    bool GotX5Reward() const { return gotX5Reward; }
    bool Counting() const { return count_.Counting(); }
    // The result sequence has shown the home button: every step of the screen has run.
    bool SequenceDone() const { return sequenceDone_; }

private:
    engine::Routine ResultSequence();
    engine::Routine CountGems(bool withSound);
    engine::Routine X5Sequence();
    engine::Routine ReplayRoutine();
    engine::Routine ImpressionLater();
    void SendResult();
    void ShowSongTitle();
    void FinalizeResult();
    void ChooseReplayButton();
    // The interstitial rule on leaving; true when an interstitial was asked for.
    bool ShowAd();
    // Pays any gems still being counted and saves them.
    void FinishCounting();
    void Play(const std::string& effect);
    void PlayDelayed(const std::string& effect, float seconds);
    void ShowBalance();
    static void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
    void Wire(const engine::Ref<engine::GameObject>& button, void (GameOverView::*handler)());

    int totalStars = 0;
    float progress_ = 0;
    bool firstTime = false;
    bool gotX5Reward = false;
    AdWaiting waiting_;  // the ad-waiting handlers and their `popup`
    GemCount count_;
    int collectedGems_ = 0;
    bool x5Requested_ = false;
    bool leaving_ = false;
    bool sequenceDone_ = false;
    bool enabledOnce_ = false;
};
