#pragma once
// The level loader: turns a song's chart file, or the onsets of the player's own song, into the
// timed notes of the level, and keeps them (with the chart's tempo) until the next level.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audioanalysis/RhythmAnalyzer.h"
#include "chart/NoteData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

class ContentReader : public engine::Component {
    ENGINE_COMPONENT(ContentReader)
public:
    using NoteData = Lumetra::ContentReader::NoteData;

    // The notes of the current level; the same list is cleared and refilled on each load.
    std::vector<NoteData>& LevelData() { return levelData_; }
    // Beats per minute of the last chart loaded (an analysis leaves it as it was).
    float Tempo() const { return tempo_; }
    // The tempo the last analysis estimated from the audio (0 when none); own-song levels use it
    // for their beat duration.
    float AnalysedTempo() const { return analysedTempo_; }

    // Loads the chart of a database song: `<data folder>/<songName>.bin`. A song that is never
    // downloaded (`local`) may ship its chart in the resources ("Audio/Songs/<songName>.bin") or have
    // none, in which case the previous level stays.
    void LoadLevel(const std::string& songName, std::function<void()> onLoaded,
                   std::function<void(std::string)> onError, bool local);
    void ReadNotesData(std::span<const std::uint8_t> contentFile,
                       std::function<void(std::vector<NoteData>, float)> onCompleted,
                       std::function<void(std::string)> onError);
    // Builds the level of an own song from its decoded audio; progress is polled once per physics step.
    void AnalyzeSong(engine::audio::ClipPtr clip, std::function<void(float)> onProgressChanged,
                     std::function<void()> onCompleted);
    // Takes the level an earlier analysis of the same audio made (notes and estimated tempo), as
    // the analysis would have left it, so a song imported again need not be analysed again.
    void UseAnalysedLevel(std::vector<NoteData> notes, float analysedTempo);

    void Awake() override;

private:
    engine::Routine PollAnalysis(engine::audio::ClipPtr clip, std::function<void(float)> onProgressChanged,
                                 std::function<void()> onCompleted);

    std::vector<NoteData> levelData_;
    float tempo_ = 0;
    float analysedTempo_ = 0;
    std::unique_ptr<sdk::audioanalysis::RhythmAnalyzer> analyzer_;
    std::shared_ptr<sdk::audioanalysis::RhythmData> rhythmData_;
    std::vector<sdk::audioanalysis::Onset> onsets_;
};
