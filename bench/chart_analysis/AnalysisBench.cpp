// Own-song analysis speed: a 4-minute MP3 decoded and analysed, against the same
// work done by the command-line tools (mpg123 to WAV, then aubioonset at its defaults), and the
// whole `ravlune analyze` command as a player's tool would run it.
// The "x_realtime" counter is seconds of song handled per second of wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/Mp3Stream.h"

// Times several routes from the same MP3 to its rhythm analysis: decoding then analysing in
// process, feeding the detector from a stream, decoding alone, and running external programs as
// child processes. Each benchmark first asks SongSeconds for the song's length, which decodes the
// file once and caches the result, so that decode stays out of the timed loop and a song that
// fails to decode skips the benchmark. After the loop, SetRealtime turns the same length into the
// shared throughput counter.
extern char** environ;

namespace aa = sdk::audioanalysis;

namespace {

const std::string kSong = CHART_ANALYSIS_SONG;
const std::string kRavlune = RAVLUNE_BINARY;

double SongSeconds() {
    // The function-local static decodes once per process. A failed decode is kept as 0, the value
    // callers test for before they touch the clip.
    static const double seconds = [] {
        const auto decoded = engine::audio::DecodeMp3File(kSong);
        return decoded.Ok() ? decoded.clip->Length() : 0.0;
    }();
    return seconds;
}

void SetRealtime(benchmark::State& state) {
    // The library multiplies the value by the iterations and divides by the elapsed time: a 240 s
    // song handled 10 times in 4 s shows 600.
    state.counters["x_realtime"] =
        benchmark::Counter(SongSeconds(), benchmark::Counter::kIsIterationInvariantRate);
}

// True only if the child started, exited normally and returned 0; a failed spawn or death by
// signal gives false.
bool Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // These pointers borrow the strings in argv, which must stay alive and unchanged until the
    // spawn returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The short circuit matters: after a failed spawn pid is not a child's, and waitpid with 0
    // would wait for any child in the process group. Waiting also puts the child's whole run
    // inside the timed iteration.
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_DecodeAndAnalyze(benchmark::State& state) {
    if (SongSeconds() <= 0) return state.SkipWithError("the benchmark song is missing");
    const aa::AnalysisSettings settings;
    for (auto _ : state) {
        const auto decoded = engine::audio::DecodeMp3File(kSong);
        auto result = aa::AnalyzeInterleaved(decoded.clip->samples, decoded.clip->channels,
                                             decoded.clip->sampleRate, settings, state.range(0) != 0);
        benchmark::DoNotOptimize(result.onsets.data());
    }
    SetRealtime(state);
}
BENCHMARK(BM_DecodeAndAnalyze)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tempo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What `ravlune analyze` does on one core: the decoder's pieces go straight to the detector, one
// pass, and the whole clip is never held.
void BM_DecodeWhileAnalysing(benchmark::State& state) {
    if (SongSeconds() <= 0) return state.SkipWithError("the benchmark song is missing");
    aa::AnalysisSettings settings;
    settings.threads = 1;
    for (auto _ : state) {
        std::string error;
        const std::optional<std::string> bytes = engine::audio::ReadAudioFile(kSong, error);
        // The span only views the buffer in bytes, so bytes is declared before the stream and
        // outlives it within each iteration.
        const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                 bytes->size());
        const auto stream = engine::audio::Mp3Stream::Open(data, engine::audio::SampleFormat::Float32, error);
        auto result = aa::AnalyzeStream([&] { return stream->NextFloat(); }, stream->Channels(),
                                        stream->SampleRate(), settings);
        benchmark::DoNotOptimize(result.onsets.data());
    }
    SetRealtime(state);
}
BENCHMARK(BM_DecodeWhileAnalysing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: what BM_DecodeAndAnalyze takes beyond this is the cost of the analysis.
void BM_DecodeOnly(benchmark::State& state) {
    if (SongSeconds() <= 0) return state.SkipWithError("the benchmark song is missing");
    for (auto _ : state) {
        auto decoded = engine::audio::DecodeMp3File(kSong);
        benchmark::DoNotOptimize(decoded.clip.get());
    }
    SetRealtime(state);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mpg123ToWavThenAubioonset(benchmark::State& state) {
    if (SongSeconds() <= 0) return state.SkipWithError("the benchmark song is missing");
    // The process id keeps two benchmark runs at the same time from writing the same file.
    const std::string wav =
        (std::filesystem::temp_directory_path() / ("chart-bench-" + std::to_string(::getpid()) + ".wav"))
            .string();
    for (auto _ : state) {
        // aubioonset runs only if mpg123 succeeded, so it does not read a WAV left by an earlier
        // iteration.
        if (!Run({"mpg123", "-q", "-w", wav, kSong}) || !Run({"aubioonset", "-i", wav})) {
            state.SkipWithError("mpg123 or aubioonset failed");
            break;
        }
    }
    std::remove(wav.c_str());
    SetRealtime(state);
}
// Wall time is needed here because the work happens in child processes, whose CPU time is not
// charged to the benchmark's thread.
BENCHMARK(BM_Mpg123ToWavThenAubioonset)->Unit(benchmark::kMillisecond)->UseRealTime();

// The command a player's tool runs: decode, onsets, tempo and the level's notes, printed as JSON.
void BM_RavluneAnalyzeCommand(benchmark::State& state) {
    if (SongSeconds() <= 0) return state.SkipWithError("the benchmark song is missing");
    for (auto _ : state) {
        if (!Run({kRavlune, "analyze", kSong, "--json"})) {
            state.SkipWithError("ravlune analyze failed");
            break;
        }
    }
    SetRealtime(state);
}
BENCHMARK(BM_RavluneAnalyzeCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
