// The boot sequence: song database, background song, shop theme, then the menu or the tutorial.
#include <algorithm>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "meta/components/ShopManagerComponent.h"
#include "meta/profile/MenuSongSetting.h"
#include "services/analytics/FirebaseManager.h"
#include "songs/AudioManager.h"
#include "songs/SongCache.h"
#include "songs/download/ContentSettings.h"
#include "songs/download/DownloadDataHelper.h"

using ProfileComponent = Ravlune::Components::Profile;
using ShopComponent = Ravlune::Components::ShopManager;

void AudioManager::Start() { StartCoroutine(StartupRoutine()); }

engine::Routine AudioManager::StartupRoutine() {
    ImportDatabase();
    co_await engine::WaitForEndOfFrame();
    ProfileComponent* profile = ProfileComponent::Current();
    co_await engine::WaitForSeconds(0.25f);
    std::sort(Songs.begin(), Songs.end(),
              [](const auto& a, const auto& b) { return SortByDifficulty(*a, *b) < 0; });
    co_await engine::WaitForSeconds(0.25f);
    CreateMetaData();
    co_await engine::WaitForSeconds(0.25f);
    GameState* game = GameContext::State();
    profile = ProfileComponent::Current();
    if (game && game->ForCreativeTeam && profile) {
        auto& unlocked = profile->UnlockedSongIDs;
        for (const auto& song : Songs) {
            if (song->Status == SongStates::Hidden) continue;
            if (std::find(unlocked.begin(), unlocked.end(), song->ID) != unlocked.end()) continue;
            unlocked.push_back(song->ID);
            song->Status = SongStates::Unlocked;
        }
    }
    UpdateSongList();
    co_await engine::WaitForSeconds(0.25f);
    std::shared_ptr<SongData> song = BackgroundSong();
    if (!song) {
        // Without a single song there is nothing to play; the menu opens silent.
        engine::log::Error("The song list is empty; the game starts without music");
        OnLoaded();
        co_return;
    }
    if (song->IsLocal())
        metaData.LoadSong(
            song->ID, *this, [this] { OnLoaded(); }, [this] { OnLoadAudioFailed(); });
    else
        DownloadCurrentSong();
}

std::shared_ptr<SongData> AudioManager::BackgroundSong() {
    ProfileComponent* profile = ProfileComponent::Current();
    std::string wanted = profile ? profile->CurrentBGM : MenuSongIdFromEnvironment();
    if (auto song = GetSongByID(wanted)) return song;
    // The profile names a song the database no longer has: the first-start song plays instead,
    // else the first song of the list. The profile is left as it is until a song is played.
    std::shared_ptr<SongData> fallback = GetSongByID(MenuSongIdFromEnvironment());
    if (!fallback && !Songs.empty()) fallback = Songs.front();
    if (fallback)
        engine::log::Warning("The menu song " + wanted + " is not in the song database; playing " +
                             fallback->ID);
    return fallback;
}

void AudioManager::DownloadCurrentSong() {
    std::shared_ptr<SongData> song = BackgroundSong();
    if (!song) return;
    ProfileComponent* profile = ProfileComponent::Current();
    engine::log::Warning("Download " + song->ID +
                         " first time: " + (profile && profile->IsFirstTime ? "true" : "false"));
    engine::Ref<AudioManager> self(this);
    const std::string id = song->ID;
    auto loadAudio = [self, id] {
        if (AudioManager* catalogue = self.Get())
            catalogue->metaData.LoadSong(
                id, *catalogue,
                [self] {
                    if (self) self->OnLoaded();
                },
                [self] {
                    if (self) self->OnLoadAudioFailed();
                });
    };
    DownloadDataHelper::Get()->FetchSong(
        song->NameOnCloud, song->AudioFileName(), nullptr, loadAudio,
        [self](std::string) {
            if (self) self->GiveUpOnMenuSong();
        },
        loadAudio, download::DownloadTimeoutSeconds(DownloadDataHelper::DefaultTimeout));
}

void AudioManager::ShowSyncFailure(bool local) {
    GameState* game = GameContext::State();
    if (!game) return;
    game->MessageBox =
        MessageBoxInfo{"Failed", local ? kLocalSongFailed : kSyncFailed, MessageBoxType::OkButton};
    // Once the player has read the notice the game goes on, with the fallback song when one loaded
    // and else without music, rather than staying on the start screen for good.
    engine::Ref<AudioManager> self(this);
    auto answered = std::make_shared<bool>(false);
    game->OnResultReceived = [self, answered](MessageBoxResult) {
        if (*answered) return;
        *answered = true;
        if (AudioManager* catalogue = self.Get()) catalogue->OnLoaded();
    };
    engine::SceneManager::LoadSceneAsync("OkMessage", engine::LoadSceneMode::Additive);
}

void AudioManager::OnLoaded() { StartCoroutine(ReadyRoutine()); }

void AudioManager::OnLoadAudioFailed() {
    // A cached file that does not decode is a damaged download: it is fetched once more, and if
    // that does not help the player is told, instead of the start waiting for good.
    std::shared_ptr<SongData> song = BackgroundSong();
    if (song && !song->IsLocal() && !refetchedMenuSong_) {
        refetchedMenuSong_ = true;
        engine::log::Warning("The cached audio of " + song->ID + " does not decode; fetching it again");
        ForgetCachedSong(song->AudioFileName());
        DownloadCurrentSong();
        return;
    }
    GiveUpOnMenuSong();
}

void AudioManager::GiveUpOnMenuSong() {
    // A menu song that cannot be had: the first local song plays instead (once), and either way the
    // player is told and the game goes on once the notice is read.
    std::shared_ptr<SongData> failed = BackgroundSong();
    std::shared_ptr<SongData> local;
    for (const auto& s : Songs)
        if (s && s->IsLocal() && (!failed || s->ID != failed->ID)) {
            local = s;
            break;
        }
    // A song that ships with the game was never synced: saying so would send the player to check
    // a connection that has nothing to do with it.
    const bool failedWasLocal = failed && failed->IsLocal();
    if (triedLocalFallback_ || !local) {
        ShowSyncFailure(failedWasLocal);
        return;
    }
    triedLocalFallback_ = true;
    engine::log::Warning("The menu song " + (failed ? failed->ID : std::string("?")) +
                         " cannot be loaded; playing " + local->ID);
    engine::Ref<AudioManager> self(this);
    auto tell = [self, failedWasLocal] {
        if (self) self->ShowSyncFailure(failedWasLocal);
    };
    metaData.LoadSong(local->ID, *this, tell, tell);
}

engine::Routine AudioManager::ReadyRoutine() {
    co_await engine::WaitForSeconds(1.5f);
    ProfileComponent* profile = ProfileComponent::Current();
    ShopComponent* shop = ShopComponent::Current();
    if (profile && shop && GameContext::Root()) {
        if (const Skin* theme = shop->GetThemeByID(profile->ShopStorage.CurrentTheme)) {
            // A theme whose background set is not among the resources leaves the stage as it is.
            if (!theme->Template.empty() && !engine::Resources::Resolve(theme->Template, {".json"}).empty()) {
                engine::Prefab themeObject = engine::Resources::LoadTemplate(theme->Template);
                if (themeObject) GameContext::BuildTheme(themeObject);
            } else {
                engine::log::Warning("The theme " + theme->ID + " has no background set (" + theme->Template +
                                     ")");
            }
        }
    }
    co_await engine::WaitForSeconds(0.5f);
    bool firstTime = profile && profile->IsFirstTime;
    if (firstTime) {
        if (!engine::Resources::Resolve("Detector", {".json"}).empty()) {
            if (engine::Prefab detector = engine::Resources::LoadTemplate("Detector"))
                engine::World::Instantiate(detector, std::nullopt, std::nullopt, nullptr);
        }
        co_await engine::WaitForSeconds(6.0f);
    }
    if (!firstTime) {
        engine::SceneManager::LoadSceneAsync(
            Ravlune::MenuSceneFor(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight()));
        co_return;
    }
    // The very first start goes straight into the tutorial level with the menu song.
    std::shared_ptr<SongData> song = BackgroundSong();
    GameState* game = GameContext::State();
    if (!song || !game) {
        engine::SceneManager::LoadSceneAsync(
            Ravlune::MenuSceneFor(engine::Platform::ScreenWidth(), engine::Platform::ScreenHeight()));
        co_return;
    }
    int index = GetIndexOf(song->ID);
    game->TutorialMode = true;
    game->TargetSceneName = song->SceneName;
    CurrentSongNameOnCloud = song->ID;
    CurrentSong = index;
    game->BackupData();
    BackupSong();
    game->ResetReviveData();
    using Firebase = Talmer::Services::FirebaseManager;
    Firebase::LogEvent_SongStart(false, song->NameOnCloud, song->Name, Firebase::SongType::song_list,
                                 index + 1, Firebase::ItemSource::Songlist, Firebase::UnlockType::Default);
    engine::SceneManager::LoadSceneAsync("InGame");
}
