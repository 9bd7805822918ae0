/*
 * Takes one own song from its file to the gameplay scene, with phase_ deciding what may still
 * happen. After a short opening, a worker hashes the file while the importer decodes it; both end
 * in AnalyseWhenReady, and the second to arrive starts the analysis or takes the cached level.
 * OnCompleted then stores a new level, sets up the game state and starts the scene change.
 * Callbacks can come late, so they reach the screen through a Ref, and the steps that matter test
 * the phase first.
 */
#include "screens/analyze/AnalyzeUI.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/AudioController.h"
#include "audioimport/AudioImporter.h"
#include "audioimport/ImportRules.h"
#include "core/GameContext.h"
#include "core/SwitchScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "services/analytics/FirebaseManager.h"
#include "songs/AudioManager.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(AnalyzeUI)

using Backend::Threading::BackgroundWorker;
using Backend::Threading::DoWorkEventArgs;
using Backend::Threading::RunWorkerCompletedEventArgs;
using Ravlune::OwnSongs::AnalysedLevel;
using Ravlune::OwnSongs::AnalysedLevelCache;
using Talmer::Services::FirebaseManager;

namespace {

void PlayDialogSound() {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-dialog-open");
}

struct ContentKey {
    std::string key;
    std::string error;
};

}  // namespace

// Returns a reference into the run's data, so assigning to it changes the path for the entire run.
std::string& AnalyzeUI::DataPath() { return GameContext::Run().CustomSongPath; }

std::string AnalyzeUI::ProgressText(float fraction) {
    // A NaN or an infinity has no int value, so both show 0%; other values are clamped: 1.2 gives
    // 100% and -0.1 gives 0%.
    if (!std::isfinite(fraction)) fraction = 0;
    const int percent = std::clamp(static_cast<int>(std::floor(fraction * 100.0f)), 0, 100);
    return std::to_string(percent) + "%";
}

void AnalyzeUI::DeclareFields(engine::FieldList<AnalyzeUI>& f) {
    f.Add("progress", &AnalyzeUI::progress)
        .Add("SongName", &AnalyzeUI::SongName)
        .Add("CloseButton", &AnalyzeUI::CloseButton);
}

void AnalyzeUI::Awake() {
    engine::Ref<AnalyzeUI> self(this);
    if (engine::UIButton* close = CloseButton.Get())
        close->onClick = [self] {
            if (AnalyzeUI* a = self.Get()) a->Close();
        };
}

void AnalyzeUI::Start() {
    if (engine::UIText* name = SongName.Get()) name->text = sdk::audioimport::ClipNameForPath(DataPath());
    StartCoroutine(Opening());
}

engine::Routine AnalyzeUI::Opening() {
    if (engine::UIText* p = progress.Get()) p->text = ". . .";
    co_await engine::WaitForSeconds(1.2f);
    if (phase_ != Phase::Opening) co_return;  // closed meanwhile
    phase_ = Phase::Importing;
    // Taken after the opening pause, so those 1.2 s do not count as loading time.
    GameContext::Run().LoadingBeginTime = std::chrono::system_clock::now();
    const std::string path = DataPath();

    // The file's content key is found on a worker while the importer decodes.
    keyWorker_ = std::make_unique<BackgroundWorker>();
    // Runs off the main loop and so captures nothing of the screen: the path comes in as the
    // argument, which must stay a std::string for the any_cast, and the outcome leaves in Result.
    keyWorker_->AddDoWork([](DoWorkEventArgs& e) {
        ContentKey result;
        result.key = AnalysedLevelCache::KeyOfFile(std::any_cast<std::string>(e.Argument), &result.error);
        AnalysedLevelCache::GeneratorFingerprint();  // made once, here rather than on the main loop
        e.Result = result;
    });
    engine::Ref<AnalyzeUI> self(this);
    keyWorker_->AddRunWorkerCompleted([self](BackgroundWorker&, const RunWorkerCompletedEventArgs& e) {
        if (AnalyzeUI* a = self.Get()) a->OnContentKey(e);
    });
    keyWorker_->RunWorkerAsync(path);
    StartCoroutine(PollKey());

    importer = std::make_shared<sdk::audioimport::AudioImporter>();
    storage_.GetExternalAudioClip(
        *this, importer, path,
        [self] {
            if (AnalyzeUI* a = self.Get()) a->OnLoaded();
        },
        [self](std::string error) {
            if (AnalyzeUI* a = self.Get()) a->OnLoadAudioFailed(std::move(error));
        });
    engine::log::Info("Get audio from: " + path);
    PlayDialogSound();
}

// Calls Update once a frame while the worker is busy. keyWorker_ is tested again after the wait,
// since other code has run in between.
engine::Routine AnalyzeUI::PollKey() {
    while (keyWorker_ && keyWorker_->IsBusy()) {
        co_await engine::WaitForEndOfFrame();
        if (keyWorker_) keyWorker_->Update();
    }
}

void AnalyzeUI::OnContentKey(const RunWorkerCompletedEventArgs& e) {
    // The pointer form of any_cast gives null instead of throwing when no ContentKey came back, as
    // after an exception in the worker.
    if (const auto* result = std::any_cast<ContentKey>(&e.Result)) {
        contentKey_ = result->key;
        // Not fatal: the import says why a file cannot be used; the song is then only not cached.
        if (contentKey_.empty()) engine::log::Warning("No content key for the own song: " + result->error);
    } else if (e.Error) {
        engine::log::Warning("No content key for the own song: " + e.ErrorMessage());
    }
    // Set even without a key, or a song that cannot be cached would never be analysed.
    keyKnown_ = true;
    AnalyseWhenReady();
}

void AnalyzeUI::OnLoaded() {
    imported_ = true;
    AnalyseWhenReady();
}

void AnalyzeUI::AnalyseWhenReady() {
    // Called by the key and by the import, in either order: if the key comes first, imported_ is
    // still false and the call returns, and the import's call goes on. The phase test stops a
    // screen that was closed or has failed meanwhile.
    if (!imported_ || !keyKnown_ || analysing_ || phase_ != Phase::Importing) return;
    analysing_ = true;
    // Must come before the cached path below, where OnCompleted runs within this call and returns
    // unless the phase is Analysing.
    phase_ = Phase::Analysing;
    engine::log::Info("Analyzing . . .");
    ContentReader* reader = GameContext::Get<ContentReader>();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (!reader || !catalogue) {
        OnLoadAudioFailed("The game is not ready to analyse songs.");
        return;
    }
    if (!contentKey_.empty()) {
        if (std::optional<AnalysedLevel> cached = AnalysedLevelCache::InDataFolder().Find(contentKey_)) {
            // Keeps OnCompleted from writing the same level back to the cache.
            fromCache_ = true;
            engine::log::Info("The level of this audio was made before: " +
                              std::to_string(cached->notes.size()) + " notes");
            reader->UseAnalysedLevel(std::move(cached->notes), cached->tempo);
            OnProgressChanged(1.0f);
            OnCompleted();
            return;
        }
    }
    engine::Ref<AnalyzeUI> self(this);
    reader->AnalyzeSong(
        catalogue->Song,
        [self](float value) {
            if (AnalyzeUI* a = self.Get()) a->OnProgressChanged(value);
        },
        [self] {
            if (AnalyzeUI* a = self.Get()) a->OnCompleted();
        });
}

void AnalyzeUI::OnProgressChanged(float value) {
    if (engine::UIText* p = progress.Get()) p->text = ProgressText(value);
}

void AnalyzeUI::OnCompleted() {
    if (phase_ != Phase::Analysing) return;
    // From here Close does nothing, so the button cannot unload the screen while the level starts.
    phase_ = Phase::Starting;
    ContentReader* reader = GameContext::Get<ContentReader>();
    if (reader && !fromCache_ && !contentKey_.empty()) {
        std::string error;
        AnalysedLevel level{reader->LevelData(), reader->AnalysedTempo()};
        // A level that cannot be stored is still played; it is only not there to be found next
        // time.
        if (!AnalysedLevelCache::InDataFolder().Store(contentKey_, level, &error))
            engine::log::Warning("The own song's level could not be kept: " + error);
    }
    if (GameState* game = GameContext::State()) {
        game->TargetSceneName = game->CustomSongSceneName;
        game->CustomLevel = true;
        game->TutorialMode = false;
    }
    int index = -1, count = 0;
    if (auto* profile = Ravlune::Components::Profile::Current()) {
        const auto& paths = profile->LocalSongPaths;
        auto it = std::find(paths.begin(), paths.end(), DataPath());
        // Position in the player's list, or -1 if absent; the event gets it plus one, so the first
        // song reports 1 and an unlisted one 0.
        index = it == paths.end() ? -1 : static_cast<int>(it - paths.begin());
        count = static_cast<int>(paths.size());
    }
    FirebaseManager::LogEvent_SongStart(
        true, "local_song", "local_song", FirebaseManager::SongType::local_song, index + 1,
        FirebaseManager::ItemSource::Others,
        count == 1 ? FirebaseManager::UnlockType::Default : FirebaseManager::UnlockType::Ads);
    StartCoroutine(StartLevel());
}

engine::Routine AnalyzeUI::StartLevel() {
    co_await engine::WaitForEndOfFrame();
    const GameState* game = GameContext::State();
    const std::string scene = game ? game->CustomSongSceneName : std::string("CustomLevel");
    // A SwitchScene on the same object is preferred; without one the scene is loaded directly.
    if (auto* switcher = GetComponent<SwitchScene>())
        switcher->GotoScene(scene);
    else
        engine::SceneManager::LoadSceneAsync(scene);
}

void AnalyzeUI::OnLoadAudioFailed(std::string error) {
    // Only the first failure opens a box, and none opens once the screen is closing.
    if (phase_ == Phase::Failed || phase_ == Phase::Closing) return;
    phase_ = Phase::Failed;
    engine::log::Warning("The own song " + DataPath() + " cannot be played: " + error);
    MessageBoxManager* manager = MessageBoxManager::Instance();
    engine::Ref<AnalyzeUI> self(this);
    auto answered = [self](MessageBoxResult result) {
        AnalyzeUI* a = self.Get();
        if (!a) return;
        if (result == MessageBoxResult::Ok) a->DropFromOwnSongs();
        a->Close();
    };
    // With no message box to ask, the answer counts as Ok: the file leaves the list and the screen
    // closes.
    if (!manager) return answered(MessageBoxResult::Ok);
    manager->Open("Error", error, MessageBoxType::OkButton, answered);
}

// Every entry of the file goes: the same file imported twice is the same unusable file.
void AnalyzeUI::DropFromOwnSongs() {
    auto* profile = Ravlune::Components::Profile::Current();
    if (!profile) return;
    const std::size_t removed = std::erase(profile->LocalSongPaths, DataPath());
    if (removed == 0) return;
    try {
        profile->Save();
    } catch (const std::exception& e) {
        // After a failed save the entry is gone only in memory; the menu tab is refreshed all the
        // same.
        engine::log::Error(std::string("The profile could not be saved: ") + e.what());
    }
    MenuUI::UpdateCurrentTab();
}

void AnalyzeUI::Close() {
    // Closing does not stop work under way: Opening, AnalyseWhenReady and OnCompleted find the
    // phase changed and return.
    if (phase_ == Phase::Closing || phase_ == Phase::Starting) return;
    phase_ = Phase::Closing;
    StartCoroutine(Unload());
}

engine::Routine AnalyzeUI::Unload() {
    PlayDialogSound();
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = false;
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    co_await engine::WaitForSeconds(0.5f);
    engine::SceneManager::UnloadSceneAsync(kSceneName);
}
