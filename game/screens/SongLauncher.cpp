/*
 * Checks that the song can be started, then writes it into the game state and the catalogue before
 * it opens the "Loading" scene. The checks come first, so a missing manager or an unknown id
 * reaches onError with nothing changed.
 */
#include "screens/SongLauncher.h"

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "screens/loading/LoadingUI.h"
#include "songs/AudioManager.h"

void SongLauncher::Start(const std::string& songId, const std::string&,
                         std::function<void(std::string)> onError) {
    Start(songId, std::move(onError));
}

void SongLauncher::Start(const std::string& songId, std::function<void(std::string)> onError) {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    GameState* gm = GameContext::State();
    if (!catalogue || !gm) return onError("the persistent root is missing");
    int index = catalogue->GetIndexOf(songId);
    if (index < 0) return onError("no song with the id \"" + songId + "\"");
    auto song = catalogue->Songs[static_cast<std::size_t>(index)];
    if (auto* profile = Ravlune::Components::Profile::Current(); profile && profile->IsFirstTime) {
        profile->IsFirstTime = false;
        try {
            profile->Save();
        } catch (const std::exception& e) {
            // A failed save does not stop the song; the flag stays cleared in memory.
            engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        }
    }
    gm->TutorialMode = false;
    // Both backups must run before the lines below overwrite the target scene and the current
    // song.
    gm->BackupData();
    catalogue->BackupSong();
    gm->ResetReviveData();
    gm->TargetSceneName = song->SceneName;
    catalogue->CurrentSongNameOnCloud = song->NameOnCloud;
    catalogue->SetCurrentSongTo(index, nullptr, nullptr);
    // Set before the load, with copies of the id and the handler, since a failure can come after
    // this call has returned.
    LoadingUI::SetFailureListener([songId, onError](std::string message) {
        onError("the song " + songId + " could not be loaded: " + message);
    });
    engine::SceneManager::LoadSceneAsync("Loading", engine::LoadSceneMode::Additive);
}
