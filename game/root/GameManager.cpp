/*
 * Carries the game's settings from the store into the running game and back. The first enable
 * loads them, probing the device if no usable quality is stored, saves the result and starts
 * listening for scene loads. The object is itself the game state, so the settings helpers work on
 * it directly. Backing up and recovering cover both the state and the song catalogue.
 */
#include "root/GameManager.h"

#include "audio/AudioController.h"
#include "audio/MusicController.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "meta/settings/AutoChooseQuality.h"
#include "meta/settings/StoredSettings.h"
#include "songs/AudioManager.h"

using QualityLevel = Ravlune::Utils::Quality;

ENGINE_REGISTER_COMPONENT(GameManager)

void GameManager::DeclareFields(engine::FieldList<GameManager>& f) {
    f.Add("SafeLine", &GameManager::SafeLine)
        .Add("Blocks", &GameManager::Blocks)
        .Add("Splitter", &GameManager::Splitter)
        .Add("Obstacles", &GameManager::Obstacles)
        .Add("Burst", &GameManager::Burst)
        .Add("SoundOn", &GameManager::SoundOn)
        .Add("VibrationOn", &GameManager::VibrationOn)
        .Add("Quality", &GameManager::Quality)
        .Add("CustomSongSceneName", &GameManager::CustomSongSceneName)
        .Add("Lives", &GameManager::Lives)
        .Add("GodMode", &GameManager::GodMode)
        .Add("ForCreativeTeam", &GameManager::ForCreativeTeam)
        .Add("AutoShape", &GameManager::AutoShape);
}

// Takes this object out of the context, so lookups there do not reach it once it is destroyed.
void GameManager::OnDestroy() { GameContext::Unregister(this); }

void GameManager::OnEnable() {
    // Enabling the object again must neither reload the settings nor subscribe a second time.
    if (subscribed_) return;
    LoadSetting();
    // Saving right after loading stores a probed quality, so the next start finds it and skips the
    // probe.
    SaveSetting();
    subscribed_ = true;
    engine::SceneManager::SubscribeSceneLoaded(
        engine::Ref<engine::Component>(this),
        [this](engine::Scene s, engine::LoadSceneMode) { OnSceneLoaded(s); });
}

void GameManager::LoadSetting() {
    // Sound and vibration are on when nothing is stored; a stored value other than 1 means off.
    SoundOn = engine::Settings::GetInt("Sound", 1) == 1;
    VibrationOn = engine::Settings::GetInt("Vibration", 1) == 1;
    // The probe runs only when nothing is stored, so a returning player's log stays quiet.
    std::string stored = engine::Settings::GetString("Quality", "");
    std::optional<QualityLevel> q = stored.empty() ? std::nullopt : Ravlune::Utils::QualityFromName(stored);
    if (!q) {
        if (!stored.empty())
            engine::log::Warning("Stored quality \"" + stored + "\" is not a quality; probing the device");
        q = AutoChooseQuality::Operate();
    }
    // Goes through SetQuality so that the platform's preset follows the state.
    SetQuality(*q);
    // Comes after SoundOn has been read, so the music is told with the new value in place; either
    // controller may be absent.
    if (auto* audio = GameContext::Get<AudioController>()) {
        if (MusicController* music = audio->Music.Get()) music->OnOff();
    }
}

void GameManager::SaveSetting() { Ravlune::Settings::SaveGameSettings(*this); }

void GameManager::SetQuality(QualityLevel quality) { Ravlune::Settings::ApplyQuality(*this, quality); }

void GameManager::BackupData() {
    GameState::BackupData();
    if (auto* catalogue = GameContext::Get<AudioManager>()) catalogue->BackupSong();
}

void GameManager::RecoverData() {
    GameState::RecoverData();
    if (auto* catalogue = GameContext::Get<AudioManager>()) catalogue->RecoverSong();
}

// Restarts stopped time when a menu scene loads. The name match is case-sensitive and finds "Menu"
// anywhere, as in "MainMenu"; a positive scale such as 0.5 is kept.
void GameManager::OnSceneLoaded(engine::Scene scene) {
    if (scene.name().find("Menu") != std::string::npos && engine::Time::TimeScale() <= 0)
        engine::Time::SetTimeScale(1);
}
