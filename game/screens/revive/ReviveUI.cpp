/*
 * Runs the revive offer: Update counts down and then reveals the decline button, while the two
 * revive buttons lead to the same Revive step, one through a rewarded ad and one by paying gems.
 * Both report the revive first; Revive then marks the run and loads its gameplay scene, whereas
 * declining reports game over and unloads this screen. The flag leaving_ is shared by these paths
 * and makes the first outcome final, so later presses and late ad rewards are dropped. Ad
 * callbacks can outlive the screen, so they reach it through a Ref.
 */
#include "screens/revive/ReviveUI.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "audio/AudioController.h"
#include "audio/SfxController.h"
#include "core/GameContext.h"
#include "core/SwitchScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(ReviveUI)

using Talmer::Services::AdManager;
using Talmer::Services::FirebaseManager;

namespace {

void PlaySfx(const char* id) {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}

// The revive event: the run's song context, reported with the own-song type whatever the song.
void SendSongRevive() {
    // This is a local copy, so changing the song type below leaves the run's own context as it
    // was.
    Talmer::Services::SongContext context = GameplayController::CurrentSongContext();
    context.songType = FirebaseManager::SongType::local_song;
    FirebaseManager::LogEvent_SongRevive(context);
}

}  // namespace

void ReviveUI::DeclareFields(engine::FieldList<ReviveUI>& f) {
    f.Add("CancelBtn", &ReviveUI::CancelBtn)
        .Add("TextCounter", &ReviveUI::TextCounter)
        .Add("CircleCounter", &ReviveUI::CircleCounter)
        .Add("ContinueButton", &ReviveUI::ContinueButton)
        .Add("PayButton", &ReviveUI::PayButton)
        .Add("GemText", &ReviveUI::GemText);
}

void ReviveUI::Wire(engine::UIButton* button, void (ReviveUI::*handler)()) {
    // A button absent from the scene is skipped, so each of them is optional.
    if (!button) return;
    engine::Ref<ReviveUI> self(this);
    button->onClick = [self, handler] {
        if (ReviveUI* ui = self.Get()) (ui->*handler)();
    };
}

void ReviveUI::Awake() {
    sceneSwitcher_ = GetComponent<SwitchScene>();
    Wire(ContinueButton.Get(), &ReviveUI::Continue);
    Wire(PayButton.Get(), &ReviveUI::PaidToRevive);
    if (CancelBtn) Wire(CancelBtn->GetComponent<engine::UIButton>(), &ReviveUI::Summarize);
}

void ReviveUI::OnEnable() {
    // A second enable must not restart the countdown or start a second sound coroutine beside the
    // first.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    counter_ = kCountdownSeconds;
    counting_ = true;
    if (CancelBtn) CancelBtn->SetActive(false);
    if (TextCounter) TextCounter->text = std::to_string(std::lround(counter_));
    if (CircleCounter) CircleCounter->fillAmount = 1;
    StartCoroutine(CountSound());
}

void ReviveUI::ShowGems() {
    auto* profile = Ravlune::Components::Profile::Current();
    // The count starts at -1, so even a balance of 0 is written the first time; after that the
    // text is rebuilt only when the balance changes.
    if (!GemText || !profile || profile->Gem == shownGems_) return;
    shownGems_ = profile->Gem;
    GemText->text = "You have " + std::to_string(shownGems_) + " ◆";
}

void ReviveUI::Update() {
    ShowGems();
    if (!counting_) return;
    // The text rounds to the nearest second: it reads 5 until the counter drops below 4.5, and 0
    // for about the last half second before the decline button appears.
    counter_ -= engine::Time::DeltaTime();
    // lround of a small negative remainder is 0, never "-0".
    if (TextCounter) TextCounter->text = std::to_string(std::lround(counter_));
    // The last frame usually takes the counter below zero, so the fill is held at 0; at 2.5 s left
    // it is 0.5.
    if (CircleCounter) CircleCounter->fillAmount = std::max(0.0f, counter_ / kCountdownSeconds);
    if (counter_ > 0) return;
    counting_ = false;
    if (CancelBtn) CancelBtn->SetActive(true);
}

engine::Routine ReviveUI::CountSound() {
    // Ticks at one, two, three and four seconds; the end of the countdown at five has no sound.
    for (int played = 0; played < 4; ++played) {
        co_await engine::WaitForSeconds(1.0f);
        PlaySfx("fx-count");
    }
}

void ReviveUI::Continue() {
    // Asking for an ad does not set leaving_, because the ad may fail. The player can still pay or
    // decline meanwhile, which is why the callbacks test the flag again.
    if (leaving_) return;
    GameState* gm = GameContext::State();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    auto song = catalogue ? catalogue->GetCurrentSong() : nullptr;
    const int level = GameplayController::CurrentSongContext().level;
    engine::Ref<ReviveUI> self(this);
    // The waiting notice outlives the screen if need be: it is closed even when the screen has gone.
    auto ads = ads_;
    AdManager::ShowRewardedAd(
        gm && gm->CustomLevel, song ? song->NameOnCloud : "", song ? song->Name : "",
        AdManager::AdContext_Screen::continue_game, level, AdManager::AdContext_Type::Continue,
        [self] {
            // A reward that arrives after the player declined changes nothing any more.
            if (ReviveUI* ui = self.Get(); ui && !ui->leaving_) {
                SendSongRevive();
                ui->Revive();
            }
        },
        [self, ads] {
            if (self && !self->leaving_) ads->OnRewardedAdFailed();
        },
        [ads] { ads->WaitForAdReadyPopup(); }, [ads] { ads->WaitForAdReadyClose(); });
}

void ReviveUI::PaidToRevive() {
    if (leaving_) return;
    auto* profile = Ravlune::Components::Profile::Current();
    // With a price of 50, a balance of 49 opens the notice and 50 passes, leaving 0. A missing
    // profile gets the same notice.
    if (!profile || profile->Gem < kRevivePrice) {
        if (MessageBoxManager* boxes = MessageBoxManager::Instance())
            boxes->Open("Failed", "Not enough gem", MessageBoxType::OkButton, nullptr);
        return;
    }
    SendSongRevive();
    profile->Gem -= kRevivePrice;
    // Saved at once: a player who leaves the revived run before its end must not get the gems back.
    try {
        profile->Save();
    } catch (const std::exception& e) {
        // A failed save is only logged and the revive goes on, since the gems have already been
        // taken from the loaded profile.
        engine::log::Error(std::string("The profile could not be saved after the revive: ") + e.what());
    }
    Revive();
}

void ReviveUI::Revive() {
    // Set before anything else, so no other button or ad callback can start a second outcome while
    // the scene loads.
    leaving_ = true;
    engine::log::Info("CONTINUE");
    GameState* gm = GameContext::State();
    if (gm) gm->IsRevived = true;
    // The condition covers both tests, so without a game state the standard scene is chosen and
    // CustomSongSceneName is not read.
    const std::string scene = gm && gm->CustomLevel ? gm->CustomSongSceneName : "InGame";
    if (SwitchScene* switcher = sceneSwitcher_.Get())
        switcher->GotoScene(scene);
    else
        engine::SceneManager::LoadSceneAsync(scene);
}

void ReviveUI::Summarize() {
    if (leaving_) return;
    leaving_ = true;
    if (auto* controller = engine::World::FindObjectOfType<GameplayController>()) controller->OnGameOver();
    // Unloads even when no controller was found; otherwise the screen would stay up with leaving_
    // set and its buttons dead.
    engine::SceneManager::UnloadSceneAsync("Revive");
}
