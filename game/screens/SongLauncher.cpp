#include "screens/SongLauncher.h"

#include <filesystem>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "songs/AudioManager.h"

namespace {
bool EnsureCached(const std::string& contentDir, const std::string& nameOnCloud, const std::string& fileName,
                  const std::string& ext) {
    namespace fs = std::filesystem;
    const std::string data = engine::Platform::PersistentDataPath() + "/";
    std::error_code ec;
    for (auto [from, to] : {std::pair{nameOnCloud + ".mp3", fileName + ext},
                            std::pair{nameOnCloud + ".bin", fileName + ".bin"}}) {
        if (fs::is_regular_file(data + to, ec)) continue;
        std::string source = contentDir + "/Quenby/" + from;
        if (!engine::Resources::IsSafeName(from) || !engine::Resources::IsSafeName(to) ||
            !fs::is_regular_file(source, ec))
            return false;
        fs::copy_file(source, data + to, fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return true;
}
}  // namespace

void SongLauncher::Start(const std::string& songId, const std::string& contentDir,
                         std::function<void(std::string)> onError) {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    GameState* gm = GameContext::State();
    if (!catalogue || !gm) return onError("the persistent root is missing");
    int index = catalogue->GetIndexOf(songId);
    if (index < 0) return onError("no song with the id \"" + songId + "\"");
    auto song = catalogue->Songs[static_cast<std::size_t>(index)];
    if (!song->IsLocal() && !EnsureCached(contentDir, song->NameOnCloud, song->FileName, song->FileExtension))
        return onError("the files of " + songId + " are not in " + contentDir);
    if (auto* profile = Ravlune::Components::Profile::Current(); profile && profile->IsFirstTime) {
        profile->IsFirstTime = false;
        try {
            profile->Save();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        }
    }
    gm->TutorialMode = false;
    gm->BackupData();
    catalogue->BackupSong();
    gm->ResetReviveData();
    gm->TargetSceneName = song->SceneName;
    catalogue->CurrentSongNameOnCloud = song->NameOnCloud;
    catalogue->SetCurrentSongTo(
        index,
        [song, onError] {
            auto* reader = GameContext::Get<ContentReader>();
            if (!reader) return onError("no level loader");
            reader->LoadLevel(
                song->FileName, [] { engine::SceneManager::LoadSceneAsync("InGame"); },
                [onError](std::string e) { onError("the level could not be loaded: " + e); },
                song->IsLocal());
        },
        [onError] { onError("the song's audio could not be loaded"); });
}
