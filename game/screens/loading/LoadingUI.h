#pragma once
// The loading screen of a database song, opened over the menu or the results: fetches the song's
// files when they are not cached (showing the percentage), decodes its audio, has the level
// loader read its chart, reports the song start and opens the gameplay scene. A failure shows
// "Error" with the message for a second, brings the previous song back and closes the screen.
// An audio file that does not decode, or ends well before its chart, is deleted and fetched
// again, at most kMaxReloads times.
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class LoadingUI : public engine::Component {
    ENGINE_COMPONENT(LoadingUI)
public:
    static constexpr const char* kWaiting = ". . .";
    static constexpr const char* kImporting = "Importing Audio...";
    static constexpr const char* kDone = "Done";
    static constexpr const char* kAudioUnreadable = "The song's audio could not be read";
    static constexpr int kMaxReloads = 2;

    engine::Ref<engine::UIText> Progress;
    engine::Ref<engine::UIText> Title;

    static void DeclareFields(engine::FieldList<LoadingUI>& f);

    // One listener for the next screen's failure (the built-in player ends its run on it); the
    // slot empties once it has been called.
    static void SetFailureListener(std::function<void(std::string)> listener);

    void Start() override;
    void Close();
    int Reloads() const { return reloads_; }

private:
    engine::Routine Opening();
    void Fetch();
    void LoadAudio();
    void OnLoaded();
    void OnLevelLoaded();
    void OnLoadAudioFailed();
    void OnDownloadFailed(std::string message);
    engine::Routine StartLevel();
    engine::Routine FailureRoutine();
    engine::Routine Closing();

    int reloads_ = 0;
    bool failed_ = false;
    bool closing_ = false;
    bool songStartReported_ = false;
};
