#include "PieceAnalysis.h"

#include <algorithm>
#include <thread>

#include "MonoSlices.h"
#include "audioanalysis/OnsetDetector.h"

namespace sdk::audioanalysis {
namespace {

// Seconds a piece starts before its span and runs on after it (the peak picker looks 70 ms
// ahead). The window, the band histories and the peak picker settle in well under a second, but
// the short flux's per-band floor is a running mean: under a held tone that never rests a second
// left its strengths a few units in the last place off the one pass's; one and a half do not.
constexpr double kLeadIn = 1.5;
constexpr double kRunOn = 0.5;

struct Piece {
    std::size_t start = 0, from = 0, to = 0, end = 0;  // samples: analysed [start, end), kept [from, to)
    std::vector<Onset> onsets;
    std::vector<float> detection, rhythm;
    std::vector<std::uint8_t> quiet;
    std::vector<float> hat;
    double frameRate = 0.0;
};

void FeedMixed(OnsetDetector& detector, std::span<const float> audio, int channels, std::size_t from,
               std::size_t to, std::vector<Onset>& onsets) {
    std::vector<float> scratch;
    ForEachMonoSlice(audio, channels, from, to, scratch,
                     [&](std::span<const float> mono) { detector.Feed(mono, onsets); });
}

void Run(std::span<const float> audio, int channels, int sampleRate, const AnalysisSettings& settings,
         std::size_t total, Piece& piece) {
    OnsetDetector detector(settings, sampleRate);
    detector.SetTimeOrigin(static_cast<double>(piece.start) / sampleRate);
    FeedMixed(detector, audio, channels, piece.start, piece.end, piece.onsets);
    if (piece.end == total) detector.Finish(piece.onsets);
    piece.detection = detector.DetectionFunction();
    piece.rhythm = detector.RhythmFunction();
    piece.quiet = detector.QuietFrames();
    piece.hat = detector.HatFunction();
    piece.frameRate = detector.FrameRate();
    const double from = static_cast<double>(piece.from) / sampleRate,
                 to = static_cast<double>(piece.to) / sampleRate;
    std::vector<Onset> kept;
    for (const Onset& o : piece.onsets) {
        if ((piece.from == 0 || o.timestamp >= from) && (piece.to == total || o.timestamp < to))
            kept.push_back(o);
    }
    piece.onsets = std::move(kept);
}

}  // namespace

PieceResult AnalyzeInPieces(std::span<const float> audio, int channels, int sampleRate,
                            const AnalysisSettings& settings, unsigned pieces) {
    PieceResult result;
    if (channels < 1) {
        result.error = "no channels";
        return result;
    }
    // Sample frames of the clip (one sample a channel each).
    const std::size_t total = audio.size() / static_cast<std::size_t>(channels);
    {
        OnsetDetector probe(settings, sampleRate);
        if (!probe.Valid()) {
            result.error = probe.Error();
            return result;
        }
    }
    const auto hop = static_cast<std::size_t>(settings.hopSize);
    const auto rate = static_cast<std::size_t>(sampleRate);
    // Spans on the hop grid, so every piece's frames are frames of the one pass.
    const std::size_t frames = total / hop;
    pieces =
        std::max(1u, std::min<unsigned>(pieces, static_cast<unsigned>(frames / (10 * rate / hop + 1) + 1)));
    const std::size_t leadIn = (static_cast<std::size_t>(kLeadIn * sampleRate) / hop + 1) * hop;
    const std::size_t runOn = static_cast<std::size_t>(kRunOn * sampleRate);
    std::vector<Piece> parts(pieces);
    for (unsigned i = 0; i < pieces; ++i) {
        Piece& p = parts[i];
        p.from = i == 0 ? 0 : frames * i / pieces * hop;
        p.to = i + 1 == pieces ? total : frames * (i + 1) / pieces * hop;
        p.start = p.from > leadIn ? p.from - leadIn : 0;
        p.end = std::min(total, p.to + runOn);
    }

    std::vector<std::thread> threads;
    for (unsigned i = 1; i < pieces; ++i)
        threads.emplace_back([&, i] { Run(audio, channels, sampleRate, settings, total, parts[i]); });
    Run(audio, channels, sampleRate, settings, total, parts[0]);
    for (std::thread& t : threads) t.join();

    for (const Piece& p : parts) {
        for (const Onset& o : p.onsets)
            // The gap holds across a seam as it does inside a piece.
            if (result.onsets.empty() ||
                o.timestamp - result.onsets.back().timestamp >= settings.minimumGap - 1e-6f)
                result.onsets.push_back(o);
        // Frames of the one pass in [from, to) of this piece.
        const std::size_t first = (p.from - p.start) / hop;
        const std::size_t last =
            std::min(p.detection.size(), p.to == total ? p.detection.size() : (p.to - p.start) / hop);
        if (first < last) {
            result.detection.insert(result.detection.end(),
                                    p.detection.begin() + static_cast<std::ptrdiff_t>(first),
                                    p.detection.begin() + static_cast<std::ptrdiff_t>(last));
            result.rhythm.insert(result.rhythm.end(), p.rhythm.begin() + static_cast<std::ptrdiff_t>(first),
                                 p.rhythm.begin() + static_cast<std::ptrdiff_t>(last));
            result.quiet.insert(result.quiet.end(), p.quiet.begin() + static_cast<std::ptrdiff_t>(first),
                                p.quiet.begin() + static_cast<std::ptrdiff_t>(last));
            if (p.hat.size() >= last)
                result.hat.insert(result.hat.end(), p.hat.begin() + static_cast<std::ptrdiff_t>(first),
                                  p.hat.begin() + static_cast<std::ptrdiff_t>(last));
        }
        result.frameRate = p.frameRate;
    }
    return result;
}

}  // namespace sdk::audioanalysis
