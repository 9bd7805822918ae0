// Decoding a four-minute 44.1 kHz stereo MP3, made with sox and lame when the benchmark starts,
// against the mpg123 command line on the same file (float output both, written nowhere).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "engine/audio/Mp3Decoder.h"

namespace {

using bench_audio::Run;

constexpr double kSongSeconds = 240;

const std::string& SongPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/ravlune-decode-bench-XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string wav = dir + "/song.wav", mp3 = dir + "/song.mp3";
        // Two sweeping tones over pink noise: dense enough that the encoder spends its bits.
        Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", std::to_string(kSongSeconds),
             "sine", "220-880", "sine", "330-660", "pinknoise", "gain", "-12"});
        Run({"lame", "--quiet", "-b", "192", wav, mp3});
        std::filesystem::remove(wav);
        return mp3;
    }();
    return path;
}

// state.range(0): 1 decodes to a 16-bit clip (as songs are kept), 0 to float.
void BM_DecodeMp3File(benchmark::State& state) {
    const std::string& path = SongPath();
    const auto format =
        state.range(0) == 1 ? engine::audio::SampleFormat::Int16 : engine::audio::SampleFormat::Float32;
    for (auto _ : state) {
        const auto r = engine::audio::DecodeMp3File(path, format);
        if (!r.Ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.clip.get());
    }
    state.counters["x_realtime"] = benchmark::Counter(kSongSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3File)->ArgName("int16")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mpg123CommandLine(benchmark::State& state) {
    const std::string& path = SongPath();
    for (auto _ : state) {
        if (Run({"mpg123", "-q", "-e", "f32", "-s", path}) != 0) state.SkipWithError("mpg123 failed");
    }
    state.counters["x_realtime"] = benchmark::Counter(kSongSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpg123CommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
