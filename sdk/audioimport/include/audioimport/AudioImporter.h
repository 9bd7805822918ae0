// Imports one audio file at a time into a clip, decoding on a worker thread so the game keeps
// drawing. The "loaded" notification is delivered on the thread that calls Update() (the main
// loop, once a frame), never on the worker.
//
//   importer.OnLoaded([](ClipPtr clip) { ... });
//   importer.Import(path);
//   each frame: importer.Update(); if (!importer.IsDone() && !importer.Error().empty()) -> failed
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace sdk::audioimport {

class AudioImporter {
public:
    using LoadedHandler = std::function<void(engine::audio::ClipPtr)>;

    // Clips come as `format`: float (the default) for the analysis package, which reads
    // AudioClip::samples; 16-bit halves the memory of a clip that is only played.
    explicit AudioImporter(engine::audio::SampleFormat format = engine::audio::SampleFormat::Float32);
    ~AudioImporter();  // waits for a running decode to end
    AudioImporter(const AudioImporter&) = delete;
    AudioImporter& operator=(const AudioImporter&) = delete;

    // Registers the "loaded" notification (one handler; a new one replaces it).
    void OnLoaded(LoadedHandler handler);
    // Starts decoding the file at `path` (MP3; a regular file within the decoder's size limit). An
    // import still running is abandoned: its result is never delivered.
    void Import(const std::string& path);
    // Main thread: once the decode has succeeded, marks the import done and delivers the clip.
    void Update();

    // True once the clip has been delivered. A failed import never becomes done; its Error() is set.
    bool IsDone() const;
    // True from Import() until the decode has finished (either way).
    bool IsBusy() const;
    // Why the last import failed, in a sentence for the player; empty otherwise.
    std::string Error() const;
    // The decoded clip, named after the file; null until done.
    engine::audio::ClipPtr Clip() const;
    const std::string& Path() const { return path_; }

private:
    struct Job;
    void ReapFinishedWorkers();

    engine::audio::SampleFormat format_;
    std::shared_ptr<Job> job_;
    std::vector<std::shared_ptr<Job>> abandoned_;
    LoadedHandler onLoaded_;
    std::string path_;
    bool done_ = false;
    engine::audio::ClipPtr clip_;
};

}  // namespace sdk::audioimport
