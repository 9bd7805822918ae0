// onsetcorpus: makes songs with exactly known onsets and measures the onset analysis on them.
//   onsetcorpus make <dir> [seconds] [bitrate] [mono|stereo|keep] [seed]  render the corpus (MIDI, MP3, ground truth)
//   onsetcorpus measure <dir> [wav]                     compare every aubio method and threshold
//   onsetcorpus check <dir> [method thr whitening compression]  per-song scores of one setting
//   onsetcorpus tune <dir> <method> [hop]                one method's thresholds, whitening, compression
//   onsetcorpus song <file.mp3> <seconds>               one long mixed song (for the benchmark)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corpus.h"
#include "OnsetScore.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"

using namespace onsetcorpus;
namespace aa = sdk::audioanalysis;

namespace {

struct Loaded {
  CorpusEntry entry;
  std::vector<float> mono;
  int rate = 0;
};

std::vector<double> Times(const std::vector<aa::Onset>& onsets) {
  std::vector<double> t;
  for (const aa::Onset& o : onsets) t.push_back(o.timestamp);
  return t;
}

double SmallestGap(const std::vector<double>& t) {
  double gap = 1e9;
  for (std::size_t i = 1; i < t.size(); ++i) gap = std::min(gap, t[i] - t[i - 1]);
  return gap;
}

std::vector<Loaded> LoadCorpus(const std::string& dir, bool wav);

// One method at several thresholds, whitening and compression settings.
int Tune(const std::string& dir, const std::string& method, int hop) {
  const std::vector<Loaded> songs = LoadCorpus(dir, false);
  if (songs.empty()) return 1;
  std::printf("%-9s %5s %3s %5s | %7s %7s | %7s %7s | %8s\n", "method", "thr", "wh", "comp", "F50all", "F50min", "F25all", "F25min", "offset");
  for (bool whitening : {false, true})
    for (float compression : {0.0f, 1.0f, 10.0f})
      for (float threshold : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.6f}) {
        aa::AnalysisSettings s;
        s.method = method;
        s.threshold = threshold;
        s.adaptiveWhitening = whitening;
        s.compression = compression;
        s.hopSize = hop;
        s.timeOffset = 0.0f;
        std::vector<OnsetScore> s50, s25;
        double min50 = 1, min25 = 1;
        for (const Loaded& song : songs) {
          const auto t = Times(aa::AnalyzeMono(song.mono, song.rate, s, false).onsets);
          s50.push_back(ScoreOnsets(song.entry.onsets, t, 0.050));
          s25.push_back(ScoreOnsets(song.entry.onsets, t, 0.025));
          min50 = std::min(min50, s50.back().fMeasure);
          min25 = std::min(min25, s25.back().fMeasure);
        }
        const OnsetScore p50 = Pool(s50), p25 = Pool(s25);
        std::printf("%-9s %5.2f %3d %5.1f | %7.3f %7.3f | %7.3f %7.3f | %+7.1fms\n", method.c_str(), threshold, whitening,
                    compression, p50.fMeasure, min50, p25.fMeasure, min25, p50.meanOffset * 1000);
      }
  return 0;
}

std::vector<Loaded> LoadCorpus(const std::string& dir, bool wav) {
  std::vector<Loaded> songs;
  for (CorpusEntry& entry : ListCorpus(dir)) {
    const std::string stem = (std::filesystem::path(dir) / entry.name).string();
    const auto decoded = wav ? engine::audio::LoadWavFile(stem + ".wav") : engine::audio::DecodeMp3File(stem + ".mp3");
    if (!decoded.Ok()) {
      std::fprintf(stderr, "%s: %s\n", entry.name.c_str(), decoded.error.c_str());
      return {};
    }
    songs.push_back({std::move(entry), aa::MixToMono(decoded.clip->samples, decoded.clip->channels), decoded.clip->sampleRate});
  }
  if (songs.empty()) std::fprintf(stderr, "no corpus in %s\n", dir.c_str());
  return songs;
}

int Check(const std::vector<Loaded>& songs, const aa::AnalysisSettings& chosen) {
  std::printf("\n%s threshold %.2f whitening %d compression %.1f gap %.2f s offset %+.1f ms\n", chosen.method.c_str(),
              chosen.threshold, chosen.adaptiveWhitening, chosen.compression, chosen.minimumGap, chosen.timeOffset * 1000);
  std::printf("%-18s %5s %5s | %6s %6s %6s | %6s | %8s | %7s | %6s %6s\n", "song", "truth", "found", "P50", "R50",
              "F50", "F25", "offset", "gap", "bpm", "true");
  for (const Loaded& song : songs) {
    const auto result = aa::AnalyzeMono(song.mono, song.rate, chosen, true);
    const auto t = Times(result.onsets);
    const OnsetScore a = ScoreOnsets(song.entry.onsets, t, 0.050), b = ScoreOnsets(song.entry.onsets, t, 0.025);
    std::printf("%-18s %5d %5d | %6.3f %6.3f %6.3f | %6.3f | %+6.1fms | %5.0fms | %6.2f %6.2f\n", song.entry.name.c_str(),
                a.truth, a.detected, a.precision, a.recall, a.fMeasure, b.fMeasure, a.meanOffset * 1000,
                SmallestGap(t) * 1000, result.tempo, song.entry.bpm);
    if (std::getenv("ONSETCORPUS_MISSES")) {  // the truth onsets no detection came near
      for (double truth : song.entry.onsets) {
        const bool hit = std::any_of(t.begin(), t.end(), [&](double d) { return std::abs(d - truth) <= 0.05; });
        if (!hit) std::printf("    missed %.3f\n", truth);
      }
    }
  }
  return 0;
}

int Measure(const std::string& dir, bool wav) {
  const std::vector<Loaded> songs = LoadCorpus(dir, wav);
  if (songs.empty()) return 1;
  const char* methods[] = {"energy", "hfc", "complex", "phase", "wphase", "specdiff", "kl", "mkl", "specflux"};
  const float thresholds[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.7f, 1.0f, 1.5f};
  std::printf("%-9s %5s | %7s %7s | %7s %7s | %8s\n", "method", "thr", "F50all", "F50min", "F25all", "F25min", "offset");
  for (const char* method : methods) {
    for (float threshold : thresholds) {
      aa::AnalysisSettings s;
      s.method = method;
      s.threshold = threshold;
      s.timeOffset = 0.0f;  // each method's own delay shows in the offset column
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
      std::printf("%-9s %5.2f | %7.3f %7.3f | %7.3f %7.3f | %+7.1fms\n", method, threshold, p50.fMeasure, min50,
                  p25.fMeasure, min25, p50.meanOffset * 1000);
    }
  }
  return Check(songs, aa::AnalysisSettings{});
}

int LongSong(const std::string& mp3, double seconds) {
  namespace fs = std::filesystem;
  const fs::path stem = fs::path(mp3).replace_extension();
  fs::create_directories(stem.parent_path().empty() ? "." : stem.parent_path());
  Song song = PadsUnderPercussionSong(seconds, 7);
  song.name = stem.filename().string();
  const std::vector<std::uint8_t> midi = song.Midi();
  const std::string mid = stem.string() + ".mid";
  if (FILE* f = std::fopen(mid.c_str(), "wb")) {
    std::fwrite(midi.data(), 1, midi.size(), f);
    std::fclose(f);
  }
  std::string error;
  if (!RenderSong(mid, stem.string(), song.LengthSeconds() + 2.0, {}, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "make") {
    RenderOptions options;
    const double seconds = args.size() > 2 ? std::stod(args[2]) : 40.0;
    if (args.size() > 3) options.bitrate = std::stoi(args[3]);
    options.mono = args.size() > 4 && args[4] == "mono";
    const std::uint32_t seed = args.size() > 5 ? static_cast<std::uint32_t>(std::stoul(args[5])) : 0;
    std::string error;
    if (!MakeCorpus(args[1], seconds, options, args.size() > 4 && args[4] != "keep", seed, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (args.size() >= 2 && args[0] == "measure") return Measure(args[1], args.size() > 2 && args[2] == "wav");
  if (args.size() >= 2 && args[0] == "check") {
    aa::AnalysisSettings s;
    if (args.size() > 2) s.method = args[2];
    if (args.size() > 3) s.threshold = std::stof(args[3]);
    if (args.size() > 4) s.adaptiveWhitening = args[4] == "1";
    if (args.size() > 5) s.compression = std::stof(args[5]);
    const auto songs = LoadCorpus(args[1], false);
    return songs.empty() ? 1 : Check(songs, s);
  }
  if (args.size() >= 3 && args[0] == "tune") return Tune(args[1], args[2], args.size() > 3 ? std::stoi(args[3]) : 256);
  if (args.size() == 3 && args[0] == "song") return LongSong(args[1], std::stod(args[2]));
  std::fprintf(stderr, "usage: onsetcorpus make <dir> [seconds] [bitrate] [mono|stereo|keep] [seed] | measure <dir> [wav] | song <file.mp3> <seconds>\n");
  return 2;
}
