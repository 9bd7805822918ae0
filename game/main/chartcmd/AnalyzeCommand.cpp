#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "ChartCommands.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "fmt/format.h"
#include "level/OwnSongLevel.h"

namespace aa = sdk::audioanalysis;

int RunAnalyzeCommand(const std::string& mp3, bool json) {
    return RunAnalyzeCommand(mp3, json, std::cout, std::cerr);
}

int RunAnalyzeCommand(const std::string& mp3, bool json, std::ostream& out, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const engine::audio::DecodeResult decoded = engine::audio::DecodeMp3File(mp3);
    if (!decoded.Ok()) {
        err << mp3 << ": " << decoded.error << "\n";
        return 1;
    }
    const auto decodedAt = Clock::now();
    const aa::AnalysisSettings settings;
    const aa::AnalysisResult result = aa::AnalyzeInterleaved(decoded.clip->samples, decoded.clip->channels,
                                                             decoded.clip->sampleRate, settings);
    const auto end = Clock::now();
    if (!result.error.empty()) {
        err << mp3 << ": " << result.error << "\n";
        return 1;
    }
    if (json) {
        // The level the game would build from these onsets, so a tool sees what a player gets.
        const auto notes = Ravlune::Level::OwnSongLevelNotes(result.onsets, static_cast<float>(result.tempo),
                                                             static_cast<float>(decoded.clip->Length()));
        nlohmann::json doc;
        doc["onsets"] = nlohmann::json::array();
        for (const aa::Onset& o : result.onsets) doc["onsets"].push_back(o.timestamp);
        doc["tempo"] = result.tempo;
        doc["tempoConfidence"] = result.tempoConfidence;
        doc["levelNotes"] = nlohmann::json::array();
        for (const auto& n : notes) doc["levelNotes"].push_back(n.timeAppear);
        out << doc.dump() << "\n";
        return 0;
    }
    for (const aa::Onset& o : result.onsets) out << fmt::format("{:.3f}\n", o.timestamp);
    const double decodeSeconds = std::chrono::duration<double>(decodedAt - start).count();
    const double analysisSeconds = std::chrono::duration<double>(end - decodedAt).count();
    out << fmt::format(
        "{} onsets in {:.1f} s of audio, tempo {:.2f} BPM (confidence {:.2f}), analysis {:.3f} s (decode "
        "{:.3f} "
        "s)\n",
        result.onsets.size(), decoded.clip->Length(), result.tempo, result.tempoConfidence, analysisSeconds,
        decodeSeconds);
    return 0;
}
