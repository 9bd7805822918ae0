#pragma once
// Makes sure a downloadable song's audio and chart are in the data folder: reports them present
// when cached (or shipped with the game), else fetches the audio, then the chart, from the content
// server. Transfers run on threads of their own; every notification reaches the caller on the main
// thread, from Update. Exactly one of onExistingFile, onDownloadCompleted and onDownloadFailed
// ends a call; progress (whole percent of the current stage) may come before it.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "songs/download/HttpTransfer.h"

class DownloadDataHelper : public engine::Component {
    ENGINE_COMPONENT(DownloadDataHelper)
public:
    static constexpr int DefaultTimeout = 10;  // seconds without data before a stage fails
    static constexpr const char* kCouldNotDownload = "Could not download song data";
    static constexpr const char* kErrorWhileDownloading = "An error occurred while downloading song data";

    static inline DownloadDataHelper* Instance = nullptr;
    // The downloader on the persistent root; made on a persistent object of its own when the
    // scenes have none.
    static DownloadDataHelper* Get();

    using Progress = std::function<void(int percent)>;
    using Done = std::function<void()>;
    using Failed = std::function<void(std::string message)>;

    // `songName` is the song's name on the server; `localName` its FileName + FileExtension (the
    // chart is the stem + ".bin"). `timeout` is in seconds.
    void FetchSong(const std::string& songName, const std::string& localName, Progress onProgressChanged,
                   Done onExistingFile, Failed onDownloadFailed, Done onDownloadCompleted, int timeout);

    // Transfers in progress; the application pause cancels all of them.
    void Register(const std::shared_ptr<download::HttpTransfer>& client);
    void Unregister(const std::shared_ptr<download::HttpTransfer>& client);
    std::size_t TransfersInProgress() const { return webClients.size(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    struct Fetch;
    void StartStage(const std::shared_ptr<Fetch>& fetch);
    void Fail(Fetch& fetch, const char* message);
    // Handles what the fetch's transfer reported; true once the fetch has ended.
    bool Pump(const std::shared_ptr<Fetch>& fetch);

    std::vector<std::shared_ptr<Fetch>> fetches_;
    std::set<std::shared_ptr<download::HttpTransfer>> webClients;
};
