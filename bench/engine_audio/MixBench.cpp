// One second of output as the device would ask for it (1024-frame blocks): the song at pitch 1.55
// resampled from 44.1 kHz, with eight effects layered on top. "core_pct" is the share of one core
// that mixing in real time costs. With /int16:1 the song is a 16-bit clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/audio/AudioSystem.h"

using namespace engine::audio;

namespace {

ClipPtr Noise(double seconds, int rate, int channels, float amplitude) {
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sampleRate = rate;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    clip->samples.resize(static_cast<std::size_t>(seconds * rate) * channels);
    for (float& s : clip->samples) s = d(rng);
    return clip;
}

// The same noise held as 16-bit, as songs are played.
ClipPtr As16Bit(const ClipPtr& clip) {
    auto out = std::make_shared<AudioClip>();
    out->channels = clip->channels;
    out->sampleRate = clip->sampleRate;
    for (float s : clip->samples) out->pcm16.push_back(static_cast<std::int16_t>(std::lrint(s * 32767.0f)));
    return out;
}

// state.range(0): 1 plays the song as a 16-bit clip.
void BM_MixOneSecondPitch155With8OneShots(benchmark::State& state) {
    auto audio = AudioSystem::CreateVirtual(48000);
    const SourceId music = audio->CreateSource();
    const ClipPtr song = Noise(30, 44100, 2, 0.3f);
    audio->SetClip(music, state.range(0) == 1 ? As16Bit(song) : song);
    audio->SetLoop(music, true);
    audio->SetPitch(music, 1.55f);
    audio->Play(music, 0);
    const ClipPtr effect = Noise(1.0, 48000, 1, 0.1f);
    std::vector<float> block(2 * 1024);
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) audio->PlayOneShot(effect, 0.8f, 0);
        for (int done = 0; done < 48000; done += 1024) {
            const int n = std::min(1024, 48000 - done);
            audio->RenderVirtual(std::span<float>(block.data(), 2 * static_cast<std::size_t>(n)));
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["core_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecondPitch155With8OneShots)
    ->ArgName("int16")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
