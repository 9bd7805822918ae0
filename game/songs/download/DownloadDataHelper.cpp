/*
 * Fetches a song in two stages, audio and then chart, driven from the main thread's Update.
 * FetchSong either reports files already present or builds a Fetch and starts its first transfer.
 * Update pumps each pending Fetch, which drains the transfer's events, forwards progress and, on
 * success, moves from audio to chart or completes. A failure in either stage ends the whole fetch.
 * fetches_ holds the requests still open, while webClients holds the transfers a pause must
 * cancel, so both have to be kept in step as a stage ends.
 */
#include "songs/download/DownloadDataHelper.h"

#include <algorithm>
#include <filesystem>

#include "chart/NoteGeneration.h"
#include "engine/core/Log.h"
#include "songs/AudioFileRequest.h"
#include "songs/SongCache.h"
#include "songs/SongStorage.h"
#include "songs/SystemPath.h"
#include "songs/download/ContentSettings.h"

ENGINE_REGISTER_COMPONENT(DownloadDataHelper)

using download::HttpTransfer;
using download::TransferEvent;
using download::TransferResult;

// One FetchSong call carried across frames. client is replaced when the chart stage starts, and
// ended tells StartStage's callers that the fetch failed at once.
struct DownloadDataHelper::Fetch {
    enum class Stage { Audio, Chart };
    std::string songName, localName, chartName;
    Progress onProgressChanged;
    Done onDownloadCompleted;
    Failed onDownloadFailed;
    int timeout = DefaultTimeout;
    Stage stage = Stage::Audio;
    std::shared_ptr<HttpTransfer> client;
    bool ended = false;

    const std::string& LocalFile() const { return stage == Stage::Audio ? localName : chartName; }
    std::string_view Extension() const {
        return stage == Stage::Audio ? SongStorage::ExtensionMp3 : SongStorage::ExtensionLevelData;
    }
};

namespace {
void RemoveIfPresent(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

DownloadDataHelper* DownloadDataHelper::Get() {
    if (Instance) return Instance;
    engine::GameObject* go = engine::World::CreateGameObject("DownloadDataHelper");
    engine::World::DontDestroyOnLoad(go);
    DownloadDataHelper* helper = go->AddComponent<DownloadDataHelper>();
    // Set here as well as in Awake, so the next Get finds this helper whichever runs first.
    Instance = helper;
    return helper;
}

void DownloadDataHelper::Awake() { Instance = this; }

void DownloadDataHelper::OnDestroy() {
    // A later helper may have taken Instance over in its own Awake; that one must stay.
    if (Instance == this) Instance = nullptr;
    // Cancelling all of them before the fetches go lets the threads wind down together, instead of
    // each join waiting for a transfer that was only just told to stop. No handler is called for
    // these.
    for (const auto& client : webClients) client->Cancel();
    webClients.clear();
    fetches_.clear();  // each transfer's thread is joined as it goes
}

void DownloadDataHelper::OnApplicationPause(bool paused) {
    if (!paused) return;
    // A transfer left running in the background would be cut off by the system anyway; each one
    // cancelled here fails with its stage's message.
    const auto clients = webClients;
    if (!clients.empty())
        engine::log::Warning("[DownloadDataHelper] The application was paused; " +
                             std::to_string(clients.size()) + " transfer(s) cancelled");
    // Cancel just sets a flag; each client leaves webClients later, when Pump takes its Finished
    // event.
    for (const auto& client : clients) client->Cancel();
}

void DownloadDataHelper::Register(const std::shared_ptr<HttpTransfer>& client) { webClients.insert(client); }
void DownloadDataHelper::Unregister(const std::shared_ptr<HttpTransfer>& client) { webClients.erase(client); }

void DownloadDataHelper::FetchSong(const std::string& songName, const std::string& localName,
                                   Progress onProgressChanged, Done onExistingFile, Failed onDownloadFailed,
                                   Done onDownloadCompleted, int timeout) {
    if (SongFilesPresent(localName)) {
        if (onExistingFile) onExistingFile();
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->songName = songName;
    fetch->localName = localName;
    // Cuts at the first dot: "tune.mp3" gives "tune" plus the chart extension, and a name without
    // a dot is kept whole.
    fetch->chartName =
        localName.substr(0, localName.find('.')) + std::string(SongStorage::ExtensionLevelData);
    fetch->onProgressChanged = std::move(onProgressChanged);
    fetch->onDownloadFailed = std::move(onDownloadFailed);
    fetch->onDownloadCompleted = std::move(onDownloadCompleted);
    fetch->timeout = std::max(1, timeout);
    StartStage(fetch);
    // When StartStage failed, the handler has already run and client is still null, so Pump must
    // not see this fetch.
    if (!fetch->ended) fetches_.push_back(fetch);
}

void DownloadDataHelper::StartStage(const std::shared_ptr<Fetch>& fetch) {
    // Names come from the song database: they name one file here and one on the server, nothing else.
    if (!SongStorage::IsPlainFileName(fetch->songName) || !SongStorage::IsPlainFileName(fetch->localName)) {
        engine::log::Error("[DownloadDataHelper] Refused to fetch \"" + fetch->songName + "\" as \"" +
                           fetch->localName + "\": not plain file names");
        return Fail(*fetch, kCouldNotDownload);
    }
    const std::string primary = SystemPath::ServerResources();
    const std::string mirror = SystemPath::ServerResourcesMirror();
    if (primary.empty()) {
        engine::log::Error(
            "[DownloadDataHelper] No content address is set (the setting ContentBaseUrl or "
            "--content-url)");
        return Fail(*fetch, kCouldNotDownload);
    }
    const std::string remote = HttpTransfer::EscapeSegment(fetch->songName) + std::string(fetch->Extension());
    download::TransferRequest request;
    request.primaryUrl = primary + remote;
    request.mirrorUrl = mirror + remote;
    request.target = SongStorage::LocalPathRaw() + fetch->LocalFile();
    request.maxBytes = fetch->stage == Fetch::Stage::Audio ? AudioFileRequest::kMaxFileBytes
                                                           : Lumetra::ContentReader::kMaxChartFileBytes;
    request.inactivity = std::chrono::seconds(fetch->timeout);
    // With a 2 s timeout the probe gets 2000 ms; with 10 s it gets the 3000 ms cap.
    request.probeTimeout = std::min<std::chrono::milliseconds>(download::kProbeTimeout, request.inactivity);
    fetch->client = HttpTransfer::Start(std::move(request));
    Register(fetch->client);
}

void DownloadDataHelper::Fail(Fetch& fetch, const char* message) {
    fetch.ended = true;
    RemoveIfPresent(SongStorage::LocalPathRaw() + fetch.LocalFile());
    if (fetch.onDownloadFailed) fetch.onDownloadFailed(message);
}

void DownloadDataHelper::Update() {
    if (fetches_.empty()) return;
    // Handlers may start new fetches (a reload), so the list is walked as a copy.
    const auto current = fetches_;
    // A fetch started by a handler is not in the copy and gets its first Pump on the next Update.
    for (const auto& fetch : current)
        if (Pump(fetch)) std::erase(fetches_, fetch);
}

bool DownloadDataHelper::Pump(const std::shared_ptr<Fetch>& fetch) {
    for (TransferEvent& event : fetch->client->TakeEvents()) {
        if (event.kind == TransferEvent::Kind::Progress) {
            if (fetch->onProgressChanged) fetch->onProgressChanged(event.percent);
            continue;
        }
        // Must come before StartStage below, which overwrites client; the finished transfer would
        // otherwise stay in webClients.
        Unregister(fetch->client);
        const TransferResult& r = event.result;
        if (r.outcome != TransferResult::Outcome::Completed) {
            engine::log::Error("[DownloadDataHelper] " + r.url + ": " + r.detail);
            // A cancel or a time-out is reported as an error while downloading; the other message
            // is kept for transfers that never got as far as requesting the body.
            Fail(*fetch, r.outcome == TransferResult::Outcome::NotStarted ? kCouldNotDownload
                                                                          : kErrorWhileDownloading);
            return true;
        }
        engine::log::Info("[DownloadDataHelper] " + r.url + ": " + std::to_string(r.bytes) + " bytes in " +
                          std::to_string(r.elapsed.count()) + " ms");
        if (fetch->stage == Fetch::Stage::Audio) {
            fetch->stage = Fetch::Stage::Chart;
            StartStage(fetch);
            // False in the normal case: the chart transfer is running and its events are taken
            // from the next Update on.
            return fetch->ended;
        }
        fetch->ended = true;
        if (fetch->onDownloadCompleted) fetch->onDownloadCompleted();
        return true;
    }
    return false;
}
