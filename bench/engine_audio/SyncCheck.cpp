// Long-running check on the real SDL device (set SDL_AUDIODRIVER=dummy when there is no sound card):
// a 60 fps loop asks for disciplined engine time every frame while music and effects play, and
// reports how far engine time strayed from the audio clock, whether it ever ran backwards, and how
// far the music's reported position strayed from the clock it is scheduled on.
//
//   engine_audio_sync [seconds=600]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"

using namespace engine::audio;

namespace {

// Opens the audio device, loops a tone scheduled on its clock, and compares several clocks about
// sixty times a second. Each frame hands the steady clock's time to DisciplinedTime and then reads
// the error of that call; the first five seconds are left out of the settled figures. At the end
// the settled errors are sorted for the percentiles, and the exit code is 0 only if engine time
// never ran backwards and the settled error stayed within 2 ms.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ClipPtr Tone(double hz, double seconds, int rate, float amplitude) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 2;
    clip->sampleRate = rate;
    const auto frames = static_cast<int>(seconds * rate);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
        clip->samples.push_back(s);
        clip->samples.push_back(s);
    }
    return clip;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    const double settle = 5.0;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // let Ctrl-C and kill end the run
    std::string error;
    auto audio = AudioSystem::CreateDevice(error);
    if (!audio) {
        std::fprintf(stderr, "no audio device: %s\n", error.c_str());
        return 1;
    }
    std::printf("device: %d Hz, %d-frame buffer, driver %s\n", audio->SampleRate(),
                audio->DeviceBufferFrames(),
                std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "(default)");

    // 220 Hz for 7 s is 1540 whole cycles, so the loop joins without a jump in the wave.
    const ClipPtr music = Tone(220, 7.0, 44100, 0.2f);
    const ClipPtr blip = Tone(1760, 0.05, 48000, 0.2f);
    const SourceId source = audio->CreateSource();
    audio->SetClip(source, music);
    audio->SetLoop(source, true);
    // Half a second ahead of the clock, for example 24000 frames at 48 kHz. The exact start frame
    // is kept as the reference for the position check below.
    const std::int64_t start = audio->ClockFrames() + audio->SampleRate() / 2;
    audio->PlayScheduled(source, start, 0.0);

    const double begin = SteadySeconds();
    double last = -1, worst = 0, worstSettled = 0, worstPosition = 0, sumSquares = 0;
    long frames = 0, settledFrames = 0, backwards = 0;
    std::vector<double> errors;  // settled |engine - audio| per frame
    double lastAudio = -1, lastNow = 0, worstStep = 0;
    double nextReport = 60;
    for (long frame = 0;; ++frame) {
        // Deadlines count from begin, not from the last wake-up, so late wake-ups do not add up:
        // frame 90 is due at 1.5 s however late frame 89 was. After a stall, overdue frames run
        // without sleeping until the loop has caught up.
        const double target = begin + frame / 60.0;
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(target))));
        const double now = SteadySeconds();
        const double elapsed = now - begin;
        if (elapsed > seconds) break;
        const double t = audio->DisciplinedTime(now);
        if (t < last) ++backwards;
        last = t;
        // Read after DisciplinedTime in the same frame, so that the error belongs to the time just
        // returned.
        const double err = std::fabs(audio->LastDisciplineError());
        worst = std::max(worst, err);
        ++frames;
        // How unevenly the audio clock itself moves: its advance this frame against the system clock's.
        const double audioNow = audio->ClockSeconds();
        // If the audio clock advances 20 ms while the system clock advances 16 ms, the uneven step
        // is 4 ms.
        if (lastAudio >= 0 && elapsed > settle)
            worstStep = std::max(worstStep, std::fabs((audioNow - lastAudio) - (now - lastNow)));
        lastAudio = audioNow;
        lastNow = now;
        if (elapsed > settle) {
            errors.push_back(err);
            worstSettled = std::max(worstSettled, err);
            sumSquares += err * err;
            ++settledFrames;
            const std::int64_t clock = audio->ClockFrames();
            // Compares positions only from one second after the scheduled start, when the music
            // should be well under way.
            if (clock > start + audio->SampleRate()) {
                const double expected =
                    std::fmod(static_cast<double>(clock - start) / audio->SampleRate(), music->Length());
                double d = std::fabs(audio->Position(source) - expected);
                // Measures the shorter way round the loop. A position of 6.999 s against an
                // expected 0.001 s differs by 6.998 s directly, but only by 2 ms across the seam.
                d = std::min(d, music->Length() - d);
                worstPosition = std::max(worstPosition, d);
            }
        }
        if (frame % 60 == 0) audio->PlayOneShot(blip, 0.5f, 0.01);
        if (elapsed >= nextReport) {
            std::printf("%6.0f s: max |engine - audio| %.3f ms (settled), rms %.3f ms, backwards %ld\n",
                        elapsed, worstSettled * 1e3,
                        std::sqrt(sumSquares / std::max(1L, settledFrames)) * 1e3, backwards);
            std::fflush(stdout);
            nextReport += 60;
        }
    }
    const double wall = SteadySeconds() - begin;
    const double audioSeconds = audio->ClockSeconds();
    std::printf("frames %ld over %.1f s wall, audio clock %.3f s (%.0f ppm against the system clock)\n",
                frames, wall, audioSeconds, (audioSeconds / wall - 1) * 1e6);
    std::printf("max |engine - audio|: %.3f ms after %.0f s of settling, %.3f ms overall; rms %.3f ms\n",
                worstSettled * 1e3, settle, worst * 1e3,
                std::sqrt(sumSquares / std::max(1L, settledFrames)) * 1e3);
    std::sort(errors.begin(), errors.end());
    auto percentile = [&](double p) {
        // Needs the sorted errors. The index is truncated and held to the last element: with 1000
        // errors, p99 reads index 990. An empty list gives 0.
        return errors.empty()
                   ? 0.0
                   : errors[std::min(errors.size() - 1, static_cast<std::size_t>(p * errors.size()))];
    };
    // upper_bound finds the first error strictly above 2 ms, so one of exactly 2 ms is not
    // counted, in line with the <= in the verdict.
    const auto over = errors.end() - std::upper_bound(errors.begin(), errors.end(), 0.002);
    std::printf(
        "percentiles of |engine - audio|: p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms; frames over 2 ms: %ld of "
        "%zu\n",
        percentile(0.5) * 1e3, percentile(0.99) * 1e3, percentile(0.999) * 1e3, static_cast<long>(over),
        errors.size());
    std::printf("largest uneven step of the audio clock within one frame: %.3f ms\n", worstStep * 1e3);
    std::printf("engine time went backwards: %ld times\n", backwards);
    std::printf("max |music position - clock|: %.3f ms\n", worstPosition * 1e3);
    // The music's position error and the uneven clock steps are printed for information and do not
    // affect the verdict.
    const bool ok = backwards == 0 && worstSettled <= 0.002;
    std::printf("%s\n", ok ? "sync: OK" : "sync: FAILED");
    return ok ? 0 : 1;
}
