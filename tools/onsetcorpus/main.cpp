// onsetcorpus: makes songs with exactly known onsets and measures the onset analysis on them.
//   onsetcorpus make <dir> [seconds] [bitrate] [mono|stereo|keep] [seed]  render the corpus (MIDI, MP3,
//   ground truth) onsetcorpus measure <dir> [wav]                     compare every aubio method and
//   threshold onsetcorpus check <dir> [method thr whitening compression window hop]  per-song scores of one
//   setting onsetcorpus tune <dir> <method> [hop]                one method's thresholds, whitening,
//   compression onsetcorpus fullsong <onsets.txt> <file.mp3> [thr method] precision on a song maker
//   arrangement onsetcorpus song <file.mp3> <seconds>               one long mixed song (for the benchmark)
//   onsetcorpus makeset <dir> tuning|check [seconds]   render the tuning set or the check set
//   onsetcorpus compare <dir> [name=value ...]         per song: our detector and every aubio method
//   onsetcorpus dump <dir/song> <from> <to> [name=value ...]  its detection function, frame by frame
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corpus.h"
#include "OnsetScore.h"
#include "SettingNames.h"
#include "audioanalysis/OnsetDetector.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"

using namespace onsetcorpus;
namespace aa = sdk::audioanalysis;

namespace {

// One decoded song with its known onsets. Keeping the samples in memory lets a command try many
// settings after decoding each file once.
struct Loaded {
    CorpusEntry entry;
    std::vector<float> mono;
    int rate = 0;
};

// Reduces detections to plain seconds, in the order given, which is the form ScoreOnsets and
// SmallestGap take.
std::vector<double> Times(const std::vector<aa::Onset>& onsets) {
    std::vector<double> t;
    for (const aa::Onset& o : onsets) t.push_back(o.timestamp);
    return t;
}

// Expects ascending times. With fewer than two there is no gap and the starting value of 1e9 comes
// back.
double SmallestGap(const std::vector<double>& t) {
    double gap = 1e9;
    for (std::size_t i = 1; i < t.size(); ++i) gap = std::min(gap, t[i] - t[i - 1]);
    return gap;
}

// Declared ahead because Tune uses it before its definition.
std::vector<Loaded> LoadCorpus(const std::string& dir, bool wav);

// One method at several thresholds, whitening and compression settings.
int Tune(const std::string& dir, const std::string& method, int hop) {
    // Runs a grid of 2 whitening states, 3 compressions and 8 thresholds, so 48 rows, each one
    // analysing the whole corpus again. Settings not named in the loop keep the AnalysisSettings
    // defaults.
    const std::vector<Loaded> songs = LoadCorpus(dir, false);
    if (songs.empty()) return 1;
    std::printf("%-9s %5s %3s %5s | %7s %7s | %7s %7s | %8s\n", "method", "thr", "wh", "comp", "F50all",
                "F50min", "F25all", "F25min", "offset");
    for (bool whitening : {false, true})
        for (float compression : {0.0f, 1.0f, 10.0f})
            for (float threshold : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.6f}) {
                aa::AnalysisSettings s;
                s.method = method;
                s.threshold = threshold;
                s.adaptiveWhitening = whitening;
                s.compression = compression;
                s.hopSize = hop;
                // With no time correction the offset column shows the delay of the method itself.
                s.timeOffset = 0.0f;
                std::vector<OnsetScore> s50, s25;
                // An F-measure is at most 1, so 1 is a neutral start for a minimum.
                double min50 = 1, min25 = 1;
                for (const Loaded& song : songs) {
                    // One analysis is scored at both tolerances, 50 ms and 25 ms.
                    const auto t = Times(aa::AnalyzeMono(song.mono, song.rate, s, false).onsets);
                    s50.push_back(ScoreOnsets(song.entry.onsets, t, 0.050));
                    s25.push_back(ScoreOnsets(song.entry.onsets, t, 0.025));
                    min50 = std::min(min50, s50.back().fMeasure);
                    min25 = std::min(min25, s25.back().fMeasure);
                }
                // The pooled figure speaks for the whole corpus and the minimum for its worst
                // song; a setting can do well on the first and still fail one style.
                const OnsetScore p50 = Pool(s50), p25 = Pool(s25);
                std::printf("%-9s %5.2f %3d %5.1f | %7.3f %7.3f | %7.3f %7.3f | %+7.1fms\n", method.c_str(),
                            threshold, whitening ? 1 : 0, static_cast<double>(compression), p50.fMeasure,
                            min50, p25.fMeasure, min25, p50.meanOffset * 1000);
            }
    return 0;
}

// All or nothing: one file that fails to decode empties the result, so no score is taken over part
// of a corpus. Callers treat an empty list as failure, and the reason has already gone to stderr.
std::vector<Loaded> LoadCorpus(const std::string& dir, bool wav) {
    std::vector<Loaded> songs;
    for (CorpusEntry& entry : ListCorpus(dir)) {
        const std::string stem = (std::filesystem::path(dir) / entry.name).string();
        const auto decoded =
            wav ? engine::audio::LoadWavFile(stem + ".wav") : engine::audio::DecodeMp3File(stem + ".mp3");
        if (!decoded.Ok()) {
            std::fprintf(stderr, "%s: %s\n", entry.name.c_str(), decoded.error.c_str());
            return {};
        }
        // The entry is moved out only here, after its name has served for the path and the error
        // message. Nothing in the loop may read it afterwards.
        songs.push_back({std::move(entry), aa::MixToMono(decoded.clip->samples, decoded.clip->channels),
                         decoded.clip->sampleRate});
    }
    if (songs.empty()) std::fprintf(stderr, "no corpus in %s\n", dir.c_str());
    return songs;
}

// Prints one row a song for a single setting. It takes songs already loaded, so Measure can finish
// with it without decoding again.
int Check(const std::vector<Loaded>& songs, const aa::AnalysisSettings& chosen) {
    // Whitening and compression are optional, and an unset one prints as "default" rather than as
    // a value. The temporary string behind c_str() lives until the printf call is complete.
    std::printf("\n%s threshold %.2f whitening %s compression %s gap %.2f s offset %+.1f ms\n",
                chosen.method.c_str(), chosen.threshold,
                chosen.adaptiveWhitening ? (*chosen.adaptiveWhitening ? "on" : "off") : "default",
                chosen.compression ? std::to_string(*chosen.compression).c_str() : "default",
                chosen.minimumGap, chosen.timeOffset * 1000);
    std::printf("%-18s %5s %5s | %6s %6s %6s | %6s | %8s | %7s | %6s %6s\n", "song", "truth", "found", "P50",
                "R50", "F50", "F25", "offset", "gap", "bpm", "true");
    for (const Loaded& song : songs) {
        const auto result = aa::AnalyzeMono(song.mono, song.rate, chosen, true);
        const auto t = Times(result.onsets);
        // Precision, recall and offset in the row come from the 50 ms score; the 25 ms score
        // supplies only F25.
        const OnsetScore a = ScoreOnsets(song.entry.onsets, t, 0.050),
                         b = ScoreOnsets(song.entry.onsets, t, 0.025);
        std::printf("%-18s %5d %5d | %6.3f %6.3f %6.3f | %6.3f | %+6.1fms | %5.0fms | %6.2f %6.2f\n",
                    song.entry.name.c_str(), a.truth, a.detected, a.precision, a.recall, a.fMeasure,
                    b.fMeasure, a.meanOffset * 1000, SmallestGap(t) * 1000, result.tempo, song.entry.bpm);
        // Only the presence of the variable counts, not its value.
        if (std::getenv("ONSETCORPUS_MISSES")) {  // the truth onsets no detection came near
            for (double truth : song.entry.onsets) {
                // This is plain nearness, not a one-to-one pairing: a single detection can cover
                // two truth onsets that both lie within 50 ms of it.
                const bool hit =
                    std::any_of(t.begin(), t.end(), [&](double d) { return std::abs(d - truth) <= 0.05; });
                if (!hit) std::printf("    missed %.3f\n", truth);
            }
        }
    }
    return 0;
}

// Tries 9 methods at 9 thresholds, 81 rows of corpus-wide scores, then lists the songs one by one
// at the detector's own default settings.
int Measure(const std::string& dir, bool wav) {
    const std::vector<Loaded> songs = LoadCorpus(dir, wav);
    if (songs.empty()) return 1;
    const char* methods[] = {"energy",   "hfc", "complex", "phase",   "wphase",
                             "specdiff", "kl",  "mkl",     "specflux"};
    const float thresholds[] = {0.05f, 0.1f, 0.15f, 0.2f, 0.3f, 0.4f, 0.5f, 0.7f, 1.0f};
    std::printf("%-9s %5s | %7s %7s | %7s %7s | %8s\n", "method", "thr", "F50all", "F50min", "F25all",
                "F25min", "offset");
    for (const char* method : methods) {
        for (float threshold : thresholds) {
            aa::AnalysisSettings s;
            s.method = method;
            s.threshold = threshold;
            s.timeOffset = 0.0f;          // each method's own delay shows in the offset column
            s.adaptiveWhitening.reset();  // and each its aubio defaults
            s.compression.reset();
            // Started anew for each row, so scores of different settings never mix.
            std::vector<OnsetScore> s50, s25;
            double min50 = 1, min25 = 1;
            for (const Loaded& song : songs) {
                const auto result = aa::AnalyzeMono(song.mono, song.rate, s, false);
                const auto t = Times(result.onsets);
                s50.push_back(ScoreOnsets(song.entry.onsets, t, 0.050));
                s25.push_back(ScoreOnsets(song.entry.onsets, t, 0.025));
                min50 = std::min(min50, s50.back().fMeasure);
                min25 = std::min(min25, s25.back().fMeasure);
            }
            const OnsetScore p50 = Pool(s50), p25 = Pool(s25);
            std::printf("%-9s %5.2f | %7.3f %7.3f | %7.3f %7.3f | %+7.1fms\n", method, threshold,
                        p50.fMeasure, min50, p25.fMeasure, min25, p50.meanOffset * 1000);
        }
    }
    // A default-constructed AnalysisSettings brings back the time offset, whitening and
    // compression that the rows above had cleared.
    return Check(songs, aa::AnalysisSettings{});
}

// aubio's command-line onset tool at its own defaults for `method` (aubioonset -O method).
aa::AnalysisSettings AubioDefaults(const std::string& method) {
    aa::AnalysisSettings s;
    s.method = method;
    s.windowSize = 512;
    s.hopSize = 256;
    s.threshold = 0.3f;
    s.minimumGap = 0.012f;
    s.silenceDb = -90.0f;
    // Our own time correction must not shift another method's onsets, and clearing the two
    // optionals below drops our whitening and compression choices as well.
    s.timeOffset = 0.0f;
    s.adaptiveWhitening.reset();
    s.compression.reset();
    return s;
}

// Every song against our detector and each aubio method; one markdown row a song, then the goals.
int Compare(const std::string& dir, const aa::AnalysisSettings& ours, bool withAubio) {
    // Returns 0 when every song meets its goals, 1 when the corpus could not be loaded and 3 when
    // some song falls short, so a script can tell a poor score from a failed run.
    const std::vector<Loaded> songs = LoadCorpus(dir, false);
    if (songs.empty()) return 1;
    const char* methods[] = {"energy",   "hfc", "complex", "phase",   "wphase",
                             "specdiff", "kl",  "mkl",     "specflux"};
    std::printf(
        "| song | notes | tempo (truth) | confidence | ours F50 / F25 | P50 / R50 | best aubio F50 / F25 |");
    for (const char* m : methods) std::printf(" %s |", m);
    std::printf("\n|---|---|---|---|---|---|---|");
    for (std::size_t i = 0; i < std::size(methods); ++i) std::printf("---|");
    std::printf("\n");
    int failures = 0;
    std::vector<OnsetScore> pool50, pool25;
    for (const Loaded& song : songs) {
        const auto result = aa::AnalyzeMono(song.mono, song.rate, ours, true);
        const auto t = Times(result.onsets);
        const OnsetScore a = ScoreOnsets(song.entry.onsets, t, 0.050),
                         b = ScoreOnsets(song.entry.onsets, t, 0.025);
        pool50.push_back(a);
        pool25.push_back(b);
        // These stay 0 when the aubio methods are skipped, which makes the two goals relative to
        // them hold for any score.
        double best50 = 0, best25 = 0;
        std::string cells, bestName;
        for (const char* m : methods) {
            if (!withAubio) break;
            const auto found = Times(aa::AnalyzeMono(song.mono, song.rate, AubioDefaults(m), false).onsets);
            const double f50 = ScoreOnsets(song.entry.onsets, found, 0.050).fMeasure;
            const double f25 = ScoreOnsets(song.entry.onsets, found, 0.025).fMeasure;
            // The name must be settled before best50 is raised, or the comparison would never
            // succeed. It follows F50 alone, so the best F25 may belong to another method: 0.90 /
            // 0.85 for energy and 0.92 / 0.80 for hfc print as 0.920 / 0.850 (hfc).
            if (f50 > best50) bestName = m;
            best50 = std::max(best50, f50);
            best25 = std::max(best25, f25);
            char cell[48];
            std::snprintf(cell, sizeof cell, " %.3f / %.3f |", f50, f25);
            cells += cell;
        }
        // Two percent either way: for a true 120 bpm the range is 117.6 to 122.4, so a result of
        // half or double the tempo misses the goal.
        const bool tempoOk = std::abs(result.tempo - song.entry.bpm) <= 0.02 * song.entry.bpm;
        // Without the aubio methods (quick tuning runs) only our own goals count.
        const bool ok = a.fMeasure >= 0.95 && b.fMeasure >= 0.90 && a.fMeasure >= best50 - 0.01 &&
                        b.fMeasure >= best25 - 0.01 && tempoOk;
        // A song counts once however many goals it misses. The F50 goal is in effect the higher of
        // 0.95 and the best aubio score less 0.01: a best of 0.98 asks for 0.97, while a best of
        // 0.90 still asks for 0.95.
        failures += ok ? 0 : 1;
        std::printf(
            "| %s%s | %d | %.2f (%.0f) | %.2f | **%.3f / %.3f** | %.3f / %.3f | %.3f / %.3f (%s) |%s\n",
            song.entry.name.c_str(), ok ? "" : " (short of a goal)", a.truth, result.tempo, song.entry.bpm,
            result.tempoConfidence, a.fMeasure, b.fMeasure, a.precision, a.recall, best50, best25,
            bestName.c_str(), cells.c_str());
        // Lists both kinds of error, truth onsets without a detection within 50 ms and detections
        // without a truth onset that near.
        if (std::getenv("ONSETCORPUS_MISSES")) {
            for (double truth : song.entry.onsets)
                if (std::none_of(t.begin(), t.end(), [&](double d) { return std::abs(d - truth) <= 0.05; }))
                    std::printf("    missed %.3f\n", truth);
            for (double d : t)
                if (std::none_of(song.entry.onsets.begin(), song.entry.onsets.end(),
                                 [&](double truth) { return std::abs(d - truth) <= 0.05; }))
                    std::printf("    extra %.3f\n", d);
        }
    }
    const OnsetScore p50 = Pool(pool50), p25 = Pool(pool25);
    std::printf("\npooled: F50 %.3f F25 %.3f, mean offset %+.1f ms; %d song(s) short of a goal\n",
                p50.fMeasure, p25.fMeasure, p50.meanOffset * 1000, failures);
    return failures == 0 ? 0 : 3;
}

// A full arrangement from the song maker ("seconds part note velocity" lines): how many
// detections sit on some note-on (precision), how many distinct note-on times are found.
int FullSong(const std::string& onsetList, const std::string& mp3, const aa::AnalysisSettings& settings) {
    // A list that cannot be opened leaves this empty, and the check after decoding reports it in
    // the same way as a list without onsets.
    std::vector<double> truth;
    if (FILE* f = std::fopen(onsetList.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            double t = 0;
            // Only the leading number of a line is used. Lines starting with # and lines that do
            // not begin with a number are passed over.
            if (line[0] != '#' && std::sscanf(line, "%lf", &t) == 1) truth.push_back(t);
        }
        std::fclose(f);
    }
    // Both the merging below and the binary searches further on need ascending times.
    std::sort(truth.begin(), truth.end());
    // Notes struck together count as one onset: 2.0000 and 2.0004 become a single time. Without
    // this a chord would weigh as several onsets in the recall.
    truth.erase(std::unique(truth.begin(), truth.end(), [](double a, double b) { return b - a < 0.001; }),
                truth.end());
    const auto decoded = engine::audio::DecodeMp3File(mp3);
    if (!decoded.Ok() || truth.empty()) {
        std::fprintf(stderr, "%s: %s\n", mp3.c_str(),
                     decoded.Ok() ? "no onsets listed" : decoded.error.c_str());
        return 1;
    }
    const auto result = aa::AnalyzeMono(aa::MixToMono(decoded.clip->samples, decoded.clip->channels),
                                        decoded.clip->sampleRate, settings);
    const auto found = Times(result.onsets);
    // Finds the first note at or after t - tol and asks whether it also lies at or before t + tol.
    // With notes at 1.00 and 2.00, a detection at 1.03 passes at 50 ms, but at 25 ms the search
    // starts from 1.005, lands on 2.00 and fails.
    auto near = [&](double t, double tol) {
        auto it = std::lower_bound(truth.begin(), truth.end(), t - tol);
        return it != truth.end() && *it <= t + tol;
    };
    int on50 = 0, on25 = 0;
    for (double t : found) {
        // The bool adds 0 or 1. Several detections on the same note all count as being on a note.
        on50 += near(t, 0.050);
        on25 += near(t, 0.025);
    }
    if (std::getenv("ONSETCORPUS_MISSES")) {  // detections on no note, with the nearest note-on
        for (double t : found) {
            if (near(t, 0.050)) continue;
            // The nearest note is either the first one not before t or the one just ahead of it in
            // the list, so two candidates are enough. The list is not empty here, so at least one
            // exists.
            auto it = std::lower_bound(truth.begin(), truth.end(), t);
            double best = 1e9;
            if (it != truth.end()) best = *it - t;
            // The sign is kept: a negative distance means that the note came before the detection.
            if (it != truth.begin() && std::abs(*(it - 1) - t) < std::abs(best)) best = *(it - 1) - t;
            std::printf("    extra %.3f (nearest note %+.0f ms)\n", t, best * 1000);
        }
    }
    // Only the recall is taken from this score; the shares of detections on a note come from the
    // counts above.
    const OnsetScore score = ScoreOnsets(truth, found, 0.050);
    // The notes figure is the number of distinct times after merging. The tests for an empty
    // result avoid a division by zero.
    std::printf(
        "%-20s notes %5zu found %5zu | on a note: %.3f (50 ms) %.3f (25 ms) | recall %.3f | gap %3.0f ms | "
        "bpm %.2f\n",
        std::filesystem::path(mp3).stem().c_str(), truth.size(), found.size(),
        found.empty() ? 0.0 : double(on50) / found.size(), found.empty() ? 0.0 : double(on25) / found.size(),
        score.recall, SmallestGap(found) * 1000, result.tempo);
    return 0;
}

// The detection function of one song from `from` to `to` seconds: per frame its value, the level a
// peak must reach there, and the note-ons and onsets nearby (for looking at misses).
int Dump(const std::string& stem, double from, double to, const aa::AnalysisSettings& s) {
    const auto decoded = engine::audio::DecodeMp3File(stem + ".mp3");
    if (!decoded.Ok()) {
        std::fprintf(stderr, "%s\n", decoded.error.c_str());
        return 1;
    }
    const std::vector<float> mono = aa::MixToMono(decoded.clip->samples, decoded.clip->channels);
    aa::OnsetDetector detector(s, decoded.clip->sampleRate);
    std::vector<aa::Onset> onsets;
    // The detection function and the onsets are read only after Finish, once the whole song has
    // passed through the detector.
    detector.Feed(mono, onsets);
    detector.Finish(onsets);
    const std::vector<float>& odf = detector.DetectionFunction();
    const double rate = detector.FrameRate();
    // Half a window less one hop, in seconds: 0 for a window of 512 and a hop of 256, about 5.8 ms
    // for 1024 and 256 at 44100 Hz. Together with timeOffset it turns a frame number into song
    // time.
    const double centre = (s.windowSize / 2.0) / decoded.clip->sampleRate -
                          s.hopSize / static_cast<double>(decoded.clip->sampleRate);
    // The known onsets come from the corpus entry in the same directory whose name equals the
    // file's. Without such an entry the list stays empty and no row is marked NOTE.
    std::vector<double> truth;
    for (const CorpusEntry& e : ListCorpus(std::filesystem::path(stem).parent_path().string()))
        if (e.name == std::filesystem::path(stem).filename().string()) truth = e.onsets;
    // Converts seconds into the nearest whole number of frames; at 100 frames a second 0.05 s is 5
    // frames.
    const auto span = [&](float seconds) { return static_cast<std::ptrdiff_t>(std::lround(seconds * rate)); };
    for (std::ptrdiff_t t = 0; t < static_cast<std::ptrdiff_t>(odf.size()); ++t) {
        const double time = t / rate - centre + s.timeOffset;
        if (time < from || time > to) continue;
        // The neighbourhood is cut at both ends of the song: with a reach of 5 frames, frame 2
        // starts at 0. Both bounds are inclusive, hence the + 1 when copying.
        const std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, t - span(s.preAverage)),
                             b = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(odf.size()) - 1,
                                                          t + span(s.postAverage));
        // A copy is needed because nth_element reorders its input, and the later rows still read
        // the function in its original order.
        std::vector<float> local(odf.begin() + a, odf.begin() + b + 1);
        std::nth_element(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(local.size() / 2),
                         local.end());
        // The median of the neighbourhood, scaled, plus the fixed threshold. For an even number of
        // values the upper of the two middle ones is taken.
        const double level = s.meanFactor * local[local.size() / 2] + s.threshold;
        // Frames lie 1 / rate apart and the test is strictly less than half of that, so a note
        // marks one row at most. The onsets below are matched in the same way.
        const bool note = std::any_of(truth.begin(), truth.end(),
                                      [&](double x) { return std::abs(x - time) < 0.5 / rate; });
        const bool found = std::any_of(onsets.begin(), onsets.end(), [&](const aa::Onset& o) {
            return std::abs(o.timestamp - time) < 0.5 / rate;
        });
        // The bar draws 600 marks per unit, cut at 60: a value of 0.05 shows 30 marks, and 0.1 or
        // more fills the bar.
        std::printf(
            "%8.3f %8.4f %8.4f %s%s %s\n", time, odf[static_cast<std::size_t>(t)], level,
            note ? "NOTE" : "    ", found ? " ONSET" : "      ",
            std::string(static_cast<std::size_t>(std::min(60.0, odf[static_cast<std::size_t>(t)] * 600.0)),
                        '#')
                .c_str());
    }
    return 0;
}

int LongSong(const std::string& mp3, double seconds) {
    namespace fs = std::filesystem;
    // Dropping the extension gives the common base for the outputs: out/long.mp3 leads to
    // out/long.mid beside it.
    const fs::path stem = fs::path(mp3).replace_extension();
    // A bare file name has an empty parent path, so the current directory stands in for it.
    fs::create_directories(stem.parent_path().empty() ? "." : stem.parent_path());
    Song song = PadsUnderPercussionSong(seconds, 7);
    // The song takes the name of the requested file in place of the one its builder gave it.
    song.name = stem.filename().string();
    const std::vector<std::uint8_t> midi = song.Midi();
    const std::string mid = stem.string() + ".mid";
    // The MIDI file has to be written and closed before RenderSong, which is given its path rather
    // than the bytes.
    if (FILE* f = std::fopen(mid.c_str(), "wb")) {
        std::fwrite(midi.data(), 1, midi.size(), f);
        std::fclose(f);
    }
    std::string error;
    // Two seconds beyond the song's length leave room for the last notes to die away.
    if (!RenderSong(mid, stem.string(), song.LengthSeconds() + 2.0, {}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Chooses a command by its first word and its number of arguments. A known word with too few
// arguments matches no branch and ends at the usage text.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "make") {
        RenderOptions options;
        // Arguments are positional, so giving a seed means giving the seconds, bitrate and channel
        // mode before it.
        const double seconds = args.size() > 2 ? std::stod(args[2]) : 40.0;
        if (args.size() > 3) options.bitrate = std::stoi(args[3]);
        options.mono = args.size() > 4 && args[4] == "mono";
        const std::uint32_t seed = args.size() > 5 ? static_cast<std::uint32_t>(std::stoul(args[5])) : 0;
        std::string error;
        // The flag is true only when a channel mode is given and it is not "keep"; leaving the
        // mode out has the same effect as "keep".
        if (!MakeCorpus(args[1], seconds, options, args.size() > 4 && args[4] != "keep", seed, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // The set name is part of the condition, so any word other than tuning or check falls through
    // to the usage text.
    if (args.size() >= 3 && args[0] == "makeset" && (args[2] == "tuning" || args[2] == "check")) {
        const double seconds = args.size() > 3 ? std::stod(args[3]) : 40.0;
        std::string error;
        if (!MakeSongs(args[1], args[2] == "tuning" ? TuningSet(seconds) : CheckSet(seconds), {}, true,
                       error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // Both commands share the parsing of name=value pairs, which start after the directory for
    // compare and after the two times for dump.
    if ((args.size() >= 2 && args[0] == "compare") || (args.size() >= 4 && args[0] == "dump")) {
        aa::AnalysisSettings s;
        bool withAubio = true;
        // name=value pairs change our detector's settings, for tuning.
        for (std::size_t i = args[0] == "dump" ? 4 : 2; i < args.size(); ++i) {
            const auto eq = args[i].find('=');
            // Arguments without an equals sign are skipped without a message.
            if (eq == std::string::npos) continue;
            const std::string key = args[i].substr(0, eq);
            // Each value is read as a number, switches included: threshold=0.2 splits into the key
            // "threshold" and 0.2.
            const float v = std::stof(args[i].substr(eq + 1));
            if (key == "aubio")  // aubio=0: ours only, for quick tuning runs
                withAubio = v != 0;
            else
                SetByName(s, key, v);
        }
        if (args[0] == "dump") return Dump(args[1], std::stod(args[2]), std::stod(args[3]), s);
        return Compare(args[1], s, withAubio);
    }
    if (args.size() >= 2 && args[0] == "measure")
        return Measure(args[1], args.size() > 2 && args[2] == "wav");
    if (args.size() >= 2 && args[0] == "check") {
        aa::AnalysisSettings s;
        if (args.size() > 2) s.method = args[2];
        if (args.size() > 3) s.threshold = std::stof(args[3]);
        // Three states: "default" clears the choice, "1" turns whitening on and any other word
        // turns it off. With the argument left out, the value from AnalysisSettings stays.
        if (args.size() > 4) {
            if (args[4] == "default")
                s.adaptiveWhitening.reset();
            else
                s.adaptiveWhitening = args[4] == "1";
        }
        if (args.size() > 5) {
            if (args[5] == "default")
                s.compression.reset();
            else
                s.compression = std::stof(args[5]);
        }
        if (args.size() > 6) s.windowSize = std::stoi(args[6]);
        if (args.size() > 7) s.hopSize = std::stoi(args[7]);
        const auto songs = LoadCorpus(args[1], false);
        // LoadCorpus has already printed why the list is empty, so only the exit code is left to
        // set.
        return songs.empty() ? 1 : Check(songs, s);
    }
    if (args.size() >= 3 && args[0] == "fullsong") {
        aa::AnalysisSettings s;
        if (args.size() > 3) s.threshold = std::stof(args[3]);
        if (args.size() > 4) {  // another method, at aubio's defaults
            s.method = args[4];
            s.adaptiveWhitening.reset();
            s.compression.reset();
            s.timeOffset = 0.0f;
        }
        return FullSong(args[1], args[2], s);
    }
    if (args.size() >= 3 && args[0] == "tune")
        return Tune(args[1], args[2], args.size() > 3 ? std::stoi(args[3]) : 256);
    if (args.size() == 3 && args[0] == "song") return LongSong(args[1], std::stod(args[2]));
    // Reached when no command matched. Exit code 2 keeps wrong usage apart from a failed run,
    // which gives 1.
    std::fprintf(stderr,
                 "usage: onsetcorpus make <dir> [seconds] [bitrate] [mono|stereo|keep] [seed] | measure "
                 "<dir> [wav] | song <file.mp3> <seconds>\n");
    return 2;
}
