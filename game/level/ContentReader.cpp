#include "level/ContentReader.h"

#include <fmt/format.h>

#include <filesystem>

#include "chart/NoteGeneration.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"

ENGINE_REGISTER_COMPONENT(ContentReader)

namespace {
// A file name from the song database names a file inside the data folder, nothing else.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}
}  // namespace

void ContentReader::Awake() { analyzer_ = std::make_unique<sdk::audioanalysis::RhythmAnalyzer>(); }

void ContentReader::LoadLevel(const std::string& songName, std::function<void()> onLoaded,
                              std::function<void(std::string)> onError, bool local) {
    if (!IsPlainFileName(songName)) {
        if (onError) onError("Data does not exist");
        return;
    }
    std::string path = engine::Platform::PersistentDataPath() + "/" + songName + ".bin";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) && local)
        path = engine::Resources::Resolve("Audio/Songs/" + songName, {".bin"});
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        if (local) {
            if (onLoaded) onLoaded();
        } else if (onError) {
            onError("Data does not exist");
        }
        return;
    }
    auto bytes = engine::ReadBinaryFile(path);
    if (!bytes) {
        if (onError) onError("Data does not exist");
        return;
    }
    ReadNotesData(
        *bytes,
        [this, onLoaded](std::vector<NoteData> notes, float tempo) {
            levelData_.clear();
            levelData_.insert(levelData_.end(), notes.begin(), notes.end());
            tempo_ = tempo;
            if (onLoaded) onLoaded();
        },
        onError);
}

void ContentReader::ReadNotesData(std::span<const std::uint8_t> contentFile,
                                  std::function<void(std::vector<NoteData>, float)> onCompleted,
                                  std::function<void(std::string)> onError) {
    Lumetra::ContentReader::NoteGeneration::GetNotes(
        contentFile, Lumetra::ContentReader::NoteTab::Easy,
        [&](std::vector<NoteData> notes, float tempo) {
            engine::log::Info(">>>>>>>>>>>>>>>>>Level loaded<<<<<<<<<<<<<<<<<<");
            engine::log::Info("Total notes: " + std::to_string(notes.size()));
            engine::log::Info("bpm: " + fmt::format("{}", tempo));
            if (onCompleted) onCompleted(std::move(notes), tempo);
        },
        [&](std::string message) {
            engine::log::Error(message);
            if (onError) onError(std::move(message));
        });
}

void ContentReader::AnalyzeSong(engine::audio::ClipPtr clip, std::function<void(float)> onProgressChanged,
                                std::function<void()> onCompleted) {
    rhythmData_ = std::make_shared<sdk::audioanalysis::RhythmData>();
    rhythmData_ = analyzer_->Analyze(clip, 5.0f);
    StartCoroutine(PollAnalysis(std::move(clip), std::move(onProgressChanged), std::move(onCompleted)));
}

engine::Routine ContentReader::PollAnalysis(engine::audio::ClipPtr clip,
                                            std::function<void(float)> onProgressChanged,
                                            std::function<void()> onCompleted) {
    while (!analyzer_->IsDone()) {
        if (onProgressChanged) onProgressChanged(analyzer_->Progress());
        co_await engine::WaitForFixedUpdate();
    }
    onsets_.clear();
    float length = clip ? static_cast<float>(clip->Length()) : 0.0f;
    // Up to and including the clip's end: an onset in the last block still counts.
    rhythmData_->GetOnsets(0.0f, length + 0.001f, onsets_);
    levelData_.clear();
    for (const auto& onset : onsets_) {
        NoteData n{};
        n.timeAppear = onset.timestamp;
        levelData_.push_back(n);
    }
    analysedTempo_ = rhythmData_->Tempo();
    if (onCompleted) onCompleted();
}
