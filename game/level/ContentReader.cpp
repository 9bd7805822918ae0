/*
 * Fills the level's note list, either by decoding a chart file or by analysing an audio clip.
 * LoadLevel finds and reads the chart, then passes its bytes to ReadNotesData. AnalyzeSong starts
 * the analyzer and a coroutine that polls it, then builds notes from the onsets found. Both paths
 * replace levelData_, but a chart's tempo goes to tempo_ and an analysed one to analysedTempo_.
 */
#include "level/ContentReader.h"

#include <fmt/format.h>

#include <optional>

#include "chart/NoteGeneration.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "level/OwnSongLevel.h"

ENGINE_REGISTER_COMPONENT(ContentReader)

using Lumetra::ContentReader::kMaxChartFileBytes;

namespace {
// A file name from the song database names a file inside the data folder, nothing else.
bool IsPlainFileName(const std::string& name) {
    // An embedded NUL is refused because C path calls stop reading there, which would drop the
    // rest of the name and its extension.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}
}  // namespace

// AnalyzeSong uses the analyzer without a null check, so Awake has to run first.
void ContentReader::Awake() { analyzer_ = std::make_unique<sdk::audioanalysis::RhythmAnalyzer>(); }

void ContentReader::LoadLevel(const std::string& songName, std::function<void()> onLoaded,
                              std::function<void(std::string)> onError, bool local) {
    if (!IsPlainFileName(songName)) {
        if (onError) onError("Data does not exist");
        return;
    }
    // The chart is a downloaded file: only a regular file of a chart's size is read, so a folder,
    // FIFO or device left at its name cannot hang or exhaust the game.
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    std::optional<std::string> bytes = engine::ReadRegularFile(
        engine::Platform::PersistentDataPath() + "/" + songName + ".bin", kMaxChartFileBytes, &error, &why);
    // The shipped chart is a fallback for a missing file only. A file that is present but refused,
    // for instance for its size, is reported as an error instead of being hidden by the shipped
    // one.
    if (!bytes && why == engine::FileCheck::Missing && local) {
        const std::string shipped = engine::Resources::Resolve("Audio/Songs/" + songName, {".bin"});
        if (shipped.empty()) {
            // a song that is never downloaded may have no chart: the previous level stays
            if (onLoaded) onLoaded();
            return;
        }
        // Reuses error and why, so the check below judges the shipped file when that was the one
        // read.
        bytes = engine::ReadRegularFile(shipped, kMaxChartFileBytes, &error, &why);
    }
    if (!bytes) {
        const bool missing = why == engine::FileCheck::Missing;
        // A missing chart is an ordinary answer for the caller and is not logged; other read
        // failures are.
        if (!missing) engine::log::Error("[ContentReader] " + error);
        if (onError) onError(missing ? "Data does not exist" : error);
        return;
    }
    // A view into bytes, not a copy: it is valid only until this method returns.
    const std::span<const std::uint8_t> chart(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                              bytes->size());
    ReadNotesData(
        chart,
        [this, onLoaded](std::vector<NoteData> notes, float tempo) {
            // Runs only once the notes are decoded, so a failed read leaves the previous level and
            // tempo in place.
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
    // These callbacks capture the parameters by reference, so they must be called before GetNotes
    // returns and must not be stored for later.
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

// The parameters are taken by value because the coroutine goes on after AnalyzeSong has returned;
// references would dangle at the first wait.
engine::Routine ContentReader::PollAnalysis(engine::audio::ClipPtr clip,
                                            std::function<void(float)> onProgressChanged,
                                            std::function<void()> onCompleted) {
    // Progress is reported only while the work is unfinished, so a caller should take onCompleted,
    // not a final progress value, as the end.
    while (!analyzer_->IsDone()) {
        if (onProgressChanged) onProgressChanged(analyzer_->Progress());
        co_await engine::WaitForFixedUpdate();
    }
    onsets_.clear();
    // A null clip counts as length 0.
    float length = clip ? static_cast<float>(clip->Length()) : 0.0f;
    // Up to and including the clip's end: an onset in the last block still counts.
    rhythmData_->GetOnsets(0.0f, length + 0.001f, onsets_);
    levelData_ = Ravlune::Level::OwnSongLevelNotes(onsets_, rhythmData_->Tempo(), length);
    // Notes and tempo are both set before onCompleted, so the callback can read either.
    analysedTempo_ = rhythmData_->Tempo();
    if (onCompleted) onCompleted();
}

// Installs notes and a tempo obtained beforehand without running the analyzer. tempo_, onsets_ and
// rhythmData_ keep their earlier values.
void ContentReader::UseAnalysedLevel(std::vector<NoteData> notes, float analysedTempo) {
    levelData_ = std::move(notes);
    analysedTempo_ = analysedTempo;
}
