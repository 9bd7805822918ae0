// Peak memory (VmHWM) of decoding a song and playing it to the end through the mixer on the
// virtual device, each case in a process of its own. Songs are made with sox and lame first:
// four minutes of 44.1 kHz stereo at 192 kbit/s (a typical own song), and a two-hour stream (the
// four-minute song at 64 kbit/s, thirty times over) that must be refused before it is decoded.
//
//   build/release/bench/engine_audio/engine_audio_memory
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mp3Decoder.h"

namespace {

using bench_audio::Run;

using engine::audio::SampleFormat;

constexpr double kSongSeconds = 240;
constexpr double kGoalMegabytes = 120;

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// Plays the clip once, to its end, as the game's loop does: 1/60 s of output a frame.
void PlayToTheEnd(const engine::audio::ClipPtr& clip) {
    auto audio = engine::audio::AudioSystem::CreateVirtual(48000);
    const auto source = audio->CreateSource();
    audio->SetClip(source, clip);
    audio->Play(source, 0.0);
    while (audio->IsPlaying(source)) audio->AdvanceVirtual(1.0 / 60);
}

struct Case {
    const char* what;
    std::function<std::string()> run;  // what happened, in a few words
};

// One case in a child process, so that each has its own peak.
void Measure(const Case& c) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const long before = StatusKb("VmRSS:");
        const std::string outcome = c.run();
        const long peak = StatusKb("VmHWM:");
        std::printf("%-52s peak %7.1f MB (at start %5.1f MB)  %s\n", c.what, peak / 1024.0, before / 1024.0,
                    outcome.c_str());
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string PlaySong(const std::string& path, SampleFormat format) {
    const auto r = engine::audio::DecodeMp3File(path, format);
    if (!r.Ok()) return "refused: " + r.error;
    PlayToTheEnd(r.clip);
    char text[96];
    std::snprintf(
        text, sizeof text, "played %.1f s; clip %.1f MB", r.clip->Length(),
        static_cast<double>(r.clip->Frames() * r.clip->channels * (format == SampleFormat::Int16 ? 2 : 4)) /
            (1024.0 * 1024.0));
    return text;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/ravlune-memory-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string wav = dir + "/song.wav", song = dir + "/song.mp3", low = dir + "/low.mp3",
                      twoHours = dir + "/two-hours.mp3";
    if (Run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", std::to_string(kSongSeconds),
             "sine", "220-880", "sine", "330-660", "pinknoise", "gain", "-12"}) != 0 ||
        Run({"lame", "--quiet", "-b", "192", wav, song}) != 0 ||
        Run({"lame", "--quiet", "-b", "64", wav, low}) != 0) {
        std::fprintf(stderr, "sox and lame are needed to make the songs\n");
        return 1;
    }
    std::filesystem::remove(wav);
    {
        std::ifstream in(low, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream out(twoHours, std::ios::binary);
        for (int i = 0; i < 30; ++i) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::printf("4-minute song: %.1f MB; two-hour stream: %.1f MB; goal for a song: <= %.0f MB\n",
                std::filesystem::file_size(song) / 1048576.0,
                std::filesystem::file_size(twoHours) / 1048576.0, kGoalMegabytes);

    Measure({"nothing (the process itself)", [] { return std::string(); }});
    Measure(
        {"4-minute song, 16-bit (played as songs are)", [&] { return PlaySong(song, SampleFormat::Int16); }});
    Measure({"4-minute song, float (for analysis)", [&] { return PlaySong(song, SampleFormat::Float32); }});
    Measure({"two-hour stream", [&] { return PlaySong(twoHours, SampleFormat::Int16); }});
    std::filesystem::remove_all(dir);
    return 0;
}
