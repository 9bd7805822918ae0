// The measurement behind the mixer's resampler: its own four-point cubic against libsamplerate's
// fastest sinc and linear converters, at the endless-mode ratio (pitch 1.55, 44.1 kHz clip on a
// 48 kHz device). Speed: one second of stereo output in 1024-frame blocks. Quality, as counters:
// "snr_db" for a 1 kHz tone (higher is cleaner) and "alias_db" for an 18 kHz tone, which is pushed
// above the output's Nyquist and should vanish (lower is better).
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"

using namespace engine::audio;

namespace {

constexpr int kIn = 44100, kOut = 48000;
constexpr double kPitch = 1.55;

std::vector<float> Tone(double hz, double seconds, int rate, int channels) {
    std::vector<float> s;
    for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * hz * i / rate)));
    return s;
}

// Output of the mixer's own resampler for a mono input (left channel of its output).
std::vector<float> ThroughMixer(const std::vector<float>& mono, int frames) {
    auto audio = AudioSystem::CreateVirtual(kOut);
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 1;
    clip->sampleRate = kIn;
    clip->samples = mono;
    const SourceId s = audio->CreateSource();
    audio->SetClip(s, clip);
    audio->SetPitch(s, static_cast<float>(kPitch));
    audio->Play(s, 0);
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames)), left(frames);
    audio->RenderVirtual(stereo);
    for (int i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
}

std::vector<float> ThroughLibsamplerate(const std::vector<float>& mono, int frames, int converter) {
    std::vector<float> out(frames);
    SRC_DATA d{};
    d.data_in = mono.data();
    d.input_frames = static_cast<long>(mono.size());
    d.data_out = out.data();
    d.output_frames = frames;
    d.src_ratio = kOut / (kIn * kPitch);
    src_simple(&d, converter, 1);
    out.resize(d.output_frames_gen);
    return out;
}

// Signal-to-residual of a tone at `hz` over the middle of the output, by a least-squares fit.
double SnrDb(const std::vector<float>& out, double hz) {
    const std::size_t a = out.size() / 4, b = 3 * out.size() / 4;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double s = std::sin(2 * M_PI * hz * i / kOut), c = std::cos(2 * M_PI * hz * i / kOut);
        ss += s * s, cc += c * c, sc += s * c, ys += out[i] * s, yc += out[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double ka = (ys * cc - yc * sc) / det, kb = (yc * ss - ys * sc) / det;
    double signal = 0, residual = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double fit = ka * std::sin(2 * M_PI * hz * i / kOut) + kb * std::cos(2 * M_PI * hz * i / kOut);
        signal += fit * fit;
        residual += (out[i] - fit) * (out[i] - fit);
    }
    return 10 * std::log10(signal / residual);
}

double AliasDb(const std::vector<float>& out) {
    double e = 0;
    const std::size_t a = out.size() / 4, b = 3 * out.size() / 4;
    for (std::size_t i = a; i < b; ++i) e += out[i] * out[i];
    return 10 * std::log10(e / static_cast<double>(b - a) / 0.125);  // against the input's power
}

void Quality(benchmark::State& state, auto resample) {
    const auto clean = resample(Tone(1000, 2, kIn, 1), kOut);
    const auto alias = resample(Tone(18000, 2, kIn, 1), kOut);
    state.counters["snr_db"] = SnrDb(clean, 1000 * kPitch);
    state.counters["alias_db"] = AliasDb(alias);
}

void BM_ResampleCubicMixer(benchmark::State& state) {
    auto audio = AudioSystem::CreateVirtual(kOut);
    auto clip = std::make_shared<AudioClip>();
    clip->channels = 2;
    clip->sampleRate = kIn;
    clip->samples = Tone(1000, 10, kIn, 2);
    const SourceId s = audio->CreateSource();
    audio->SetClip(s, clip);
    audio->SetLoop(s, true);
    audio->SetPitch(s, static_cast<float>(kPitch));
    audio->Play(s, 0);
    std::vector<float> block(2 * 1024);
    for (auto _ : state) {
        for (int done = 0; done < kOut; done += 1024) audio->RenderVirtual(block);
        benchmark::DoNotOptimize(block.data());
    }
    Quality(state, [](const std::vector<float>& in, int frames) { return ThroughMixer(in, frames); });
}
BENCHMARK(BM_ResampleCubicMixer)->Unit(benchmark::kMicrosecond);

void BM_ResampleLibsamplerate(benchmark::State& state) {
    const int converter = static_cast<int>(state.range(0));
    const std::vector<float> in = Tone(1000, 10, kIn, 2);
    int err = 0;
    SRC_STATE* src = src_new(converter, 2, &err);
    std::vector<float> block(2 * 1024);
    long at = 0;
    for (auto _ : state) {
        for (int done = 0; done < kOut; done += 1024) {
            SRC_DATA d{};
            d.data_in = in.data() + 2 * at;
            d.input_frames = static_cast<long>(in.size() / 2) - at;
            d.data_out = block.data();
            d.output_frames = 1024;
            d.src_ratio = kOut / (kIn * kPitch);
            src_process(src, &d);
            at += d.input_frames_used;
            if (at > static_cast<long>(in.size() / 2) - 4096) {
                at = 0;
                src_reset(src);
            }
        }
        benchmark::DoNotOptimize(block.data());
    }
    src_delete(src);
    Quality(state, [converter](const std::vector<float>& i, int frames) {
        return ThroughLibsamplerate(i, frames, converter);
    });
    state.SetLabel(src_get_name(converter));
}
BENCHMARK(BM_ResampleLibsamplerate)->Arg(SRC_SINC_FASTEST)->Arg(SRC_LINEAR)->Unit(benchmark::kMicrosecond);

}  // namespace
