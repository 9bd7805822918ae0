#include <chrono>
#include <iostream>

#include "ChartCommands.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "fmt/format.h"

namespace aa = sdk::audioanalysis;

int RunAnalyzeCommand(const std::string& mp3) { return RunAnalyzeCommand(mp3, std::cout, std::cerr); }

int RunAnalyzeCommand(const std::string& mp3, std::ostream& out, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const engine::audio::DecodeResult decoded = engine::audio::DecodeMp3File(mp3);
    if (!decoded.Ok()) {
        err << mp3 << ": " << decoded.error << "\n";
        return 1;
    }
    const auto decodedAt = Clock::now();
    const aa::AnalysisSettings settings;
    const std::vector<float> mono = aa::MixToMono(decoded.clip->samples, decoded.clip->channels);
    const aa::AnalysisResult result = aa::AnalyzeMono(mono, decoded.clip->sampleRate, settings);
    const auto end = Clock::now();
    if (!result.error.empty()) {
        err << mp3 << ": " << result.error << "\n";
        return 1;
    }
    for (const aa::Onset& o : result.onsets) out << fmt::format("{:.3f}\n", o.timestamp);
    const double decodeSeconds = std::chrono::duration<double>(decodedAt - start).count();
    const double analysisSeconds = std::chrono::duration<double>(end - decodedAt).count();
    out << fmt::format(
        "{} onsets in {:.1f} s of audio, tempo {:.2f} BPM, analysis {:.3f} s (decode {:.3f} s)\n",
        result.onsets.size(), decoded.clip->Length(), result.tempo, analysisSeconds, decodeSeconds);
    return 0;
}
