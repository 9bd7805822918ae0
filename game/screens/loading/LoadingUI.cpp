/*
 * Takes a chosen song from the menu to gameplay through a chain of callbacks. Opening sends a
 * local song straight to LoadAudio and any other through Fetch first; LoadAudio leads to OnLoaded,
 * which has the chart read, then to OnLevelLoaded and StartLevel. Unusable audio goes to
 * OnLoadAudioFailed, which loops back to Fetch until the reload limit. Other failures end in
 * OnDownloadFailed, whose failed_ flag stops late callbacks from carrying the chain on. The
 * catalogue's current song must stay the same throughout, because the steps look it up again
 * instead of passing it along.
 */
#include "screens/loading/LoadingUI.h"

#include <algorithm>
#include <chrono>

#include "audio/AudioController.h"
#include "audio/SfxController.h"
#include "core/GameContext.h"
#include "core/SwitchScene.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "level/ContentReader.h"
#include "meta/components/ProfileComponent.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"
#include "songs/AudioManager.h"
#include "songs/SongCache.h"
#include "songs/download/ContentSettings.h"
#include "songs/download/DownloadDataHelper.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(LoadingUI)

namespace {
// One slot shared by all loading screens, so a listener can be set before the screen it is meant
// for exists.
std::function<void(std::string)>& FailureListener() {
    static std::function<void(std::string)> listener;
    return listener;
}

void PlayDialogSound() {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-dialog-open");
}

// This answer decides three things: whether the download is skipped, whether the audio length is
// checked against the chart, and which flag the level reader gets.
bool CurrentIsLocal(const AudioManager& catalogue) {
    return catalogue.CurrentSongNameOnCloud == SongData::kLocal;
}
}  // namespace

void LoadingUI::DeclareFields(engine::FieldList<LoadingUI>& f) {
    f.Add("Progress", &LoadingUI::Progress).Add("Title", &LoadingUI::Title);
}

void LoadingUI::SetFailureListener(std::function<void(std::string)> listener) {
    FailureListener() = std::move(listener);
}

void LoadingUI::Start() { StartCoroutine(Opening()); }

engine::Routine LoadingUI::Opening() {
    PlayDialogSound();
    if (Progress) Progress->text = kWaiting;
    co_await engine::WaitForSeconds(0.5f);
    // Stamped after the half-second opening wait, so that wait is not part of the measured loading
    // time.
    GameContext::Run().LoadingBeginTime = std::chrono::system_clock::now();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (!catalogue || !catalogue->GetCurrentSong()) {
        OnDownloadFailed("Data does not exist");
        co_return;
    }
    if (CurrentIsLocal(*catalogue))
        LoadAudio();
    else
        Fetch();
}

void LoadingUI::Fetch() {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    std::shared_ptr<SongData> song = catalogue ? catalogue->GetCurrentSong() : nullptr;
    if (!song) return OnDownloadFailed("Data does not exist");
    // The callbacks may run after the screen has been unloaded. They hold a Ref and test it first,
    // where a plain this would dangle.
    engine::Ref<LoadingUI> self(this);
    // Handed to FetchSong in two callback positions, so both outcomes continue with the same
    // decoding step.
    auto present = [self] {
        if (!self) return;
        if (self->Progress) self->Progress->text = kImporting;
        self->LoadAudio();
    };
    DownloadDataHelper::Get()->FetchSong(
        catalogue->CurrentSongNameOnCloud, song->AudioFileName(),
        [self](int percent) {
            if (self && self->Progress) self->Progress->text = std::to_string(percent) + "%";
        },
        present,
        [self](std::string message) {
            if (self) self->OnDownloadFailed(std::move(message));
        },
        present, download::DownloadTimeoutSeconds(DownloadDataHelper::DefaultTimeout));
}

void LoadingUI::LoadAudio() {
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (!catalogue) return OnDownloadFailed("Data does not exist");
    engine::Ref<LoadingUI> self(this);
    catalogue->LoadCurrentSong(
        [self] {
            if (self) self->OnLoaded();
        },
        [self] {
            if (self) self->OnLoadAudioFailed();
        });
}

void LoadingUI::OnLoaded() {
    // A failure may already have restored the previous song; going on from here would record and
    // start the wrong one.
    if (failed_) return;
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    std::shared_ptr<SongData> song = catalogue ? catalogue->GetCurrentSong() : nullptr;
    if (!song) return OnDownloadFailed("Data does not exist");
    if (Progress) Progress->text = kDone;
    // The song becomes the profile's background music, which the menu later reads for its title. A
    // failed save is only logged and does not stop the level.
    if (auto* profile = Ravlune::Components::Profile::Current()) {
        profile->CurrentBGM = song->ID;
        try {
            profile->Save();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        }
    }
    if (!songStartReported_) {
        // A reload decodes the song again; the start is one start.
        songStartReported_ = true;
        using Firebase = Talmer::Services::FirebaseManager;
        // A loaded "GameOver" scene means this screen was opened over the results, so the start is
        // reported as a suggestion and not as a pick from the song list.
        const bool fromResults = engine::SceneManager::GetSceneByName("GameOver").isLoaded();
        Firebase::LogEvent_SongStart(
            false, song->NameOnCloud, song->Name, Firebase::SongType::song_list, catalogue->CurrentSong + 1,
            fromResults ? Firebase::ItemSource::Suggestion : Firebase::ItemSource::Songlist,
            Talmer::Services::SongContext::UnlockTypeOf(song->Source));
    }
    auto* reader = GameContext::Get<ContentReader>();
    if (!reader) return OnDownloadFailed("Data does not exist");
    engine::Ref<LoadingUI> self(this);
    reader->LoadLevel(
        song->FileName,
        [self] {
            if (self) self->OnLevelLoaded();
        },
        [self](std::string message) {
            if (self) self->OnDownloadFailed(std::move(message));
        },
        CurrentIsLocal(*catalogue));
}

void LoadingUI::OnLevelLoaded() {
    if (failed_) return;
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    auto* reader = GameContext::Get<ContentReader>();
    // Only fetched songs are checked, since a local one has no download to repeat.
    if (catalogue && reader && !CurrentIsLocal(*catalogue) && catalogue->Song) {
        float lastNote = 0;
        // Takes the largest time instead of the last element, so the chart need not be sorted.
        // Notes at 3, 9 and 7 s give 9; an empty chart gives 0.
        for (const auto& note : reader->LevelData()) lastNote = std::max(lastNote, note.timeAppear);
        if (!AudioCoversChart(catalogue->Song->Length(), lastNote)) {
            engine::log::Warning("The cached audio of " + catalogue->GetCurrentSong()->ID + " ends at " +
                                 std::to_string(catalogue->Song->Length()) +
                                 " s, before its chart's last note at " + std::to_string(lastNote) + " s");
            // Short audio shares the reload counter with audio that does not decode, so the two
            // together cannot exceed the limit.
            return OnLoadAudioFailed();
        }
    }
    StartCoroutine(StartLevel());
}

engine::Routine LoadingUI::StartLevel() {
    co_await engine::WaitForEndOfFrame();
    // Loading has succeeded, so the listener is dropped; otherwise the failure of a later loading
    // screen would call it.
    FailureListener() = nullptr;
    if (auto* switcher = GetComponent<SwitchScene>())
        switcher->GotoScene("InGame");
    else
        engine::SceneManager::LoadSceneAsync("InGame");
}

void LoadingUI::OnLoadAudioFailed() {
    if (failed_) return;
    // With a limit of 2, the first and second failures raise reloads_ to 1 and 2 and fetch again;
    // the third shows the error.
    if (reloads_ >= kMaxReloads) return OnDownloadFailed(kAudioUnreadable);
    ++reloads_;
    if (Title) Title->text = "Reloading ...";
    if (Progress) Progress->fontSize = 48;
    // The cached file is what failed: it goes, so the fetch downloads the song afresh.
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (catalogue && !CurrentIsLocal(*catalogue))
        if (auto song = catalogue->GetCurrentSong()) ForgetCachedSong(song->AudioFileName());
    Fetch();
}

void LoadingUI::OnDownloadFailed(std::string message) {
    // Several callbacks can report a failure; only the first restores the state, calls the
    // listener and starts the closing.
    if (failed_) return;
    failed_ = true;
    if (Title) Title->text = "Error";
    if (Progress) {
        Progress->fontSize = 24;
        Progress->text = message;
    }
    engine::log::Error(message);
    // State and song are restored before the listener runs, so the listener already sees the
    // recovered values.
    if (GameState* game = GameContext::State()) game->RecoverData();
    if (AudioManager* catalogue = GameContext::Get<AudioManager>()) catalogue->RecoverSong();
    // The slot is emptied before the call, so a new listener set from inside the callback is kept.
    if (auto listener = std::exchange(FailureListener(), nullptr)) listener(message);
    StartCoroutine(FailureRoutine());
}

engine::Routine LoadingUI::FailureRoutine() {
    co_await engine::WaitForSeconds(1.0f);
    Close();
}

void LoadingUI::Close() {
    // Close is public and also called by FailureRoutine; the flag keeps a second call from playing
    // the sound and unloading the scene again.
    if (closing_) return;
    closing_ = true;
    StartCoroutine(Closing());
}

engine::Routine LoadingUI::Closing() {
    PlayDialogSound();
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    co_await engine::WaitForSeconds(0.5f);
    // Unloads the scene this object belongs to, leaving the menu or results underneath loaded.
    engine::SceneManager::UnloadSceneAsync(engine::Scene(gameObject()->sceneId()));
}
