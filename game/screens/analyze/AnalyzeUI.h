#pragma once
// The song analysis screen, a pop-up: imports the player's own MP3 into a clip, has the level
// loader find its notes (or takes the level made the last time the same audio was analysed),
// shows the progress in percent and starts the own-song gameplay scene. A file that cannot be
// used is named in an "Error" box, leaves the player's own songs, and the screen closes.
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/analyze/AnalysedLevelCache.h"
#include "services/worker/BackgroundWorker.h"
#include "songs/SongStorage.h"

namespace sdk::audioimport {
class AudioImporter;
}

class AnalyzeUI : public engine::Component {
    ENGINE_COMPONENT(AnalyzeUI)
public:
    static constexpr const char* kSceneName = "AnalyzeSong";

    engine::Ref<engine::UIText> progress;  // ". . ." then the percentage
    engine::Ref<engine::UIText> SongName;  // the file's name, optional
    engine::Ref<engine::UIButton> CloseButton;

    // The file to analyse: set by the opener before the scene loads and kept afterwards (the run's
    // screens read it for their own-song analytics). The run's own-song path.
    static std::string& DataPath();
    // "49%" for 0.4999: truncated, never rounded up.
    static std::string ProgressText(float fraction);

    static void DeclareFields(engine::FieldList<AnalyzeUI>& f);
    void Awake() override;
    void Start() override;

    void Close();

    // What the screen is doing, for the run's tests and the autoplay.
    enum class Phase { Opening, Importing, Analysing, Starting, Failed, Closing };
    Phase CurrentPhase() const { return phase_; }
    // True when the level came from the cache instead of a new analysis.
    bool FromCache() const { return fromCache_; }

private:
    engine::Routine Opening();
    engine::Routine PollKey();
    engine::Routine StartLevel();
    engine::Routine Unload();
    void OnLoaded();
    void OnLoadAudioFailed(std::string error);
    void OnProgressChanged(float value);
    void OnCompleted();
    void AnalyseWhenReady();
    void OnContentKey(const Backend::Threading::RunWorkerCompletedEventArgs& e);
    void DropFromOwnSongs();

    std::shared_ptr<sdk::audioimport::AudioImporter> importer;
    SongStorage storage_;
    std::unique_ptr<Backend::Threading::BackgroundWorker> keyWorker_;
    std::string contentKey_;
    bool keyKnown_ = false, imported_ = false, analysing_ = false, fromCache_ = false;
    Phase phase_ = Phase::Opening;
};
