#include "screens/browser/OwnSongImport.h"

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "screens/analyze/AnalyzeUI.h"

namespace Ravlune::OwnSongs {

void ImportSong(const std::string& path) {
    AnalyzeUI::DataPath() = path;
    if (GameState* game = GameContext::State()) {
        game->ResetReviveData();
        game->BackupData();
    }
    engine::SceneManager::LoadSceneAsync(AnalyzeUI::kSceneName, engine::LoadSceneMode::Additive);
    if (auto* profile = Ravlune::Components::Profile::Current()) {
        // Added again if it is there already: each import is its own entry of the own-songs tab.
        profile->LocalSongPaths.push_back(path);
        try {
            profile->Save();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        }
    }
}

}  // namespace Ravlune::OwnSongs
