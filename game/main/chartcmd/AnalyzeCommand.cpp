/*
 * Finds the onsets and tempo of an MP3 and prints them as text or as one JSON object. The thread
 * count picks one of two paths: decoding piece by piece into the detector, or decoding the whole
 * clip before analysing it. Both fill the same Analysed record, so only the timing text depends on
 * which one ran. An empty error in that record means success, and the results are read only then.
 */
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>

#include "ChartCommands.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/Mp3Stream.h"
#include "fmt/format.h"
#include "level/OwnSongLevel.h"

namespace aa = sdk::audioanalysis;

int RunAnalyzeCommand(const std::string& mp3, bool json) {
    return RunAnalyzeCommand(mp3, json, std::cout, std::cerr);
}

namespace {

struct Analysed {
    aa::AnalysisResult result;
    double seconds = 0.0;        // the song's length
    // Stays 0 on the streamed path, where decoding and analysis run interleaved and are not timed
    // apart.
    double decodeSeconds = 0.0;  // of the time taken, decoding alone (when it ran first)
    std::string error;
};

// On one thread the decoder's pieces go straight to the detector: the same result, without the
// whole clip in memory (its fresh pages cost more time than mixing it down does).
Analysed DecodeWhileAnalysing(const std::string& mp3, const aa::AnalysisSettings& settings) {
    Analysed a;
    const std::optional<std::string> bytes = engine::audio::ReadAudioFile(mp3, a.error);
    if (!bytes) return a;
    // A view into bytes, not a copy, so bytes has to stay alive while the stream is being read.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                             bytes->size());
    const auto stream = engine::audio::Mp3Stream::Open(data, engine::audio::SampleFormat::Float32, a.error);
    if (!stream) return a;
    a.result = aa::AnalyzeStream([&] { return stream->NextFloat(); }, stream->Channels(),
                                 stream->SampleRate(), settings);
    // Asked only after the analysis has pulled its pieces from the stream; a decoding error takes
    // precedence over one from the analysis.
    a.error = stream->Verdict();
    if (a.error.empty()) a.error = a.result.error;
    // The frame count is final only once the stream has been read. For example, 66150 frames at
    // 44100 Hz give 1.5 s.
    a.seconds = static_cast<double>(stream->Frames()) / stream->SampleRate();
    return a;
}

// On several, the clip is decoded whole and analysed in time pieces, a thread each.
Analysed DecodeThenAnalyse(const std::string& mp3, const aa::AnalysisSettings& settings) {
    using Clock = std::chrono::steady_clock;
    Analysed a;
    const auto start = Clock::now();
    const engine::audio::DecodeResult decoded = engine::audio::DecodeMp3File(mp3);
    if (!decoded.Ok()) {
        a.error = decoded.error;
        return a;
    }
    // Includes reading the file, since DecodeMp3File is given the path.
    a.decodeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    a.result = aa::AnalyzeInterleaved(decoded.clip->samples, decoded.clip->channels, decoded.clip->sampleRate,
                                      settings);
    a.error = a.result.error;
    a.seconds = decoded.clip->Length();
    return a;
}

}  // namespace

int RunAnalyzeCommand(const std::string& mp3, bool json, std::ostream& out, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const aa::AnalysisSettings settings;
    const bool streamed = aa::AnalysisThreads(settings) == 1;
    const Analysed a = streamed ? DecodeWhileAnalysing(mp3, settings) : DecodeThenAnalyse(mp3, settings);
    const auto end = Clock::now();
    // Checked before anything is written to out, so a failed run prints only its one error line.
    if (!a.error.empty()) {
        err << mp3 << ": " << a.error << "\n";
        return 1;
    }
    const aa::AnalysisResult& result = a.result;
    if (json) {
        // The level the game would build from these onsets, so a tool sees what a player gets.
        const auto notes = Ravlune::Level::OwnSongLevelNotes(result.onsets, static_cast<float>(result.tempo),
                                                             static_cast<float>(a.seconds));
        nlohmann::json doc;
        // Set as an array up front, so that a song without onsets gives [] and not null.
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
    // On the two-step path, a total of 2.0 s with 0.5 s of decoding prints as "analysis 1.500 s
    // (decode 0.500 s)".
    const double total = std::chrono::duration<double>(end - start).count();
    const std::string timing = streamed ? fmt::format("decode and analysis {:.3f} s, in one pass", total)
                                        : fmt::format("analysis {:.3f} s (decode {:.3f} s)",
                                                      total - a.decodeSeconds, a.decodeSeconds);
    out << fmt::format("{} onsets in {:.1f} s of audio, tempo {:.2f} BPM (confidence {:.2f}), {}\n",
                       result.onsets.size(), a.seconds, result.tempo, result.tempoConfidence, timing);
    return 0;
}
