/*
 * Loads audio as routines on a host component, through a file request for the data folder or an
 * importer for other paths. On success both routes fill the slot behind tempClip, then the
 * AudioManager, and call OnLoaded last, so the callback finds the clip in place. The slot is
 * shared with the routine because the SongStorage that started a load may be gone before it ends.
 */
#include "songs/SongStorage.h"

#include "audioimport/AudioImporter.h"
#include "audioimport/ImportRules.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "songs/AudioManager.h"

namespace {

using engine::audio::ClipPtr;

void HandToCatalogue(const ClipPtr& clip) {
    if (AudioManager* catalogue = GameContext::Get<AudioManager>()) catalogue->Song = clip;
}

// The parameters are taken by value so that the coroutine frame owns them across the wait;
// references could dangle once GetAudioClip has returned.
engine::Routine LoadFromDataFolder(std::string fileName, std::shared_ptr<ClipPtr> last,
                                   SongStorage::Done OnLoaded, SongStorage::Failed OnFailed) {
    std::shared_ptr<AudioFileRequest> request =
        SongStorage::GetAudioFromFile(SongStorage::LocalPath(), fileName);
    // The condition holds a plain pointer: the request lives in this frame for as long as the wait.
    AudioFileRequest* pending = request.get();
    co_await engine::WaitUntil([pending] { return pending->IsDone(); });
    engine::log::Debug(request->Error());
    // The clip is taken out before the request is released, so the callbacks run without this
    // frame still holding the request. pending must not be used after the reset.
    ClipPtr clip = request->Clip();
    request.reset();
    if (!clip) {
        if (OnFailed) OnFailed();
        co_return;
    }
    *last = clip;
    HandToCatalogue(clip);
    if (OnLoaded) OnLoaded();
}

engine::Routine ImportExternal(std::shared_ptr<sdk::audioimport::AudioImporter> importer, std::string path,
                               std::shared_ptr<ClipPtr> last, SongStorage::Done OnLoaded,
                               SongStorage::FailedWithMessage OnFailed) {
    // The notification may arrive after this routine has ended (it ends once the importer is done),
    // so it holds only what it needs.
    importer->OnLoaded([last, OnLoaded, OnFailed](ClipPtr clip) {
        if (!clip) return;
        // An empty string means the rate is accepted. The check comes before the slot and the
        // catalogue are written, so a refused clip leaves the earlier song in place.
        if (std::string refusal = sdk::audioimport::CheckSampleRate(*clip); !refusal.empty()) {
            if (OnFailed) OnFailed(refusal);
            return;
        }
        *last = clip;
        HandToCatalogue(clip);
        if (OnLoaded) OnLoaded();
    });
    // The handler is registered first, so a notification raised during Import itself is not
    // missed.
    importer->Import(path);
    // The importer advances by one Update at the end of each frame. If it is already done when
    // Import returns, the body never runs; an error seen while it is not done ends the routine.
    while (!importer->IsDone()) {
        co_await engine::WaitForEndOfFrame();
        importer->Update();
        if (!importer->IsDone() && !importer->Error().empty()) {
            if (OnFailed) OnFailed(importer->Error());
            co_return;
        }
    }
}

}  // namespace

std::string SongStorage::LocalPathRaw() { return engine::Platform::PersistentDataPath() + "/"; }
std::string SongStorage::LocalPath() { return "file://" + LocalPathRaw(); }

// Only the exact names "." and ".." are refused for their dots, so "a..b.mp3" passes. A backslash
// is refused on every platform, even where it could be part of a file name.
bool SongStorage::IsPlainFileName(std::string_view fileName) {
    if (fileName.empty() || fileName == "." || fileName == "..") return false;
    for (char c : fileName)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::shared_ptr<AudioFileRequest> SongStorage::GetAudioFromFile(const std::string& path,
                                                                const std::string& fileName) {
    // The two parts are joined as they are, so path must already end with "/", as LocalPath does.
    return AudioFileRequest::Start(path + fileName, std::string(FileName));
}

void SongStorage::GetAudioClip(engine::Component& host, std::string fileName, Done OnLoaded,
                               Failed OnFailed) {
    engine::log::Info("Get Clip");
    if (!IsPlainFileName(fileName)) {
        // A name from the database must not reach outside the data folder.
        engine::log::Error("Refused to load \"" + fileName + "\": not a file name inside the data folder");
        // A refusal is reported before GetAudioClip returns and starts no routine, so callers must
        // be ready for OnFailed during the call.
        if (OnFailed) OnFailed();
        return;
    }
    host.StartCoroutine(
        LoadFromDataFolder(std::move(fileName), last_, std::move(OnLoaded), std::move(OnFailed)));
}

void SongStorage::GetExternalAudioClip(engine::Component& host,
                                       std::shared_ptr<sdk::audioimport::AudioImporter> importer,
                                       std::string path, Done OnLoaded, FailedWithMessage OnFailed) {
    engine::log::Info("Get Clip");
    host.StartCoroutine(ImportExternal(std::move(importer), std::move(path), last_, std::move(OnLoaded),
                                       std::move(OnFailed)));
}
