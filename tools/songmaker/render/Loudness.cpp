/*
 * Levels a rendered WAV held in memory: LevelWavFile loads the samples, measures them, derives one
 * gain from the distance to the target, limits the result and writes it. The gain depends on the
 * measurement, so the order is fixed. Errors are returned in the report, and the output is opened
 * only once decoding and measuring have succeeded.
 */
#include "render/Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>

#include "engine/audio/WavFile.h"

namespace songmaker {

double IntegratedLoudness(const std::vector<float>& interleaved, int channels, int sampleRate) {
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), EBUR128_MODE_I);
    if (!st) return -HUGE_VAL;
    // The library counts frames, not samples, hence the division by channels.
    ebur128_add_frames_float(st, interleaved.data(), interleaved.size() / static_cast<std::size_t>(channels));
    double lufs = -HUGE_VAL;
    // Failure gives the same -HUGE_VAL as silence, so callers need one isfinite check.
    if (ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS) lufs = -HUGE_VAL;
    ebur128_destroy(&st);
    return lufs;
}

double ApplyGainAndLimit(std::vector<float>& x, int channels, int sampleRate, double gainDb,
                         const LevelSettings& s) {
    const float gain = static_cast<float>(std::pow(10.0, gainDb / 20));
    // A ceiling of -1.5 dB becomes an amplitude of about 0.841.
    const float ceiling = static_cast<float>(std::pow(10.0, s.ceilingDb / 20));
    const std::size_t frames = x.size() / static_cast<std::size_t>(channels);
    // 5 ms at 44100 Hz is 220 frames; at least 1, since the ramp divides by it.
    const std::size_t look =
        std::max<std::size_t>(1, static_cast<std::size_t>(s.lookAheadMs * sampleRate / 1000));
    // One-pole smoothing: after releaseMs, about 63% of the gap to a steady target is closed.
    const float release = static_cast<float>(1 - std::exp(-1.0 / (s.releaseMs * sampleRate / 1000)));
    // The gain each frame needs so that it stays under the ceiling.
    std::vector<float> need(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(x[f * channels + c] * gain));
        need[f] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // Look ahead: the smallest need over the next `look` frames (a sliding minimum), reached by a
    // linear ramp over the look-ahead so the gain never jumps; then an exponential release.
    std::deque<std::size_t> window;
    std::vector<float> env(frames);
    float current = 1;
    float deepest = 1;
    // Runs `look` frames past the end, since the output lags the input by that much and the last
    // frames still need a gain.
    for (std::size_t f = 0; f < frames + look; ++f) {
        if (f < frames) {
            while (!window.empty() && need[window.back()] >= need[f]) window.pop_back();
            // Needs rise from the front of the window to the back, so the front is the minimum.
            window.push_back(f);
        }
        if (f < look) continue;
        const std::size_t at = f - look;
        while (!window.empty() && window.front() < at) window.pop_front();
        // The window spans frames `at` to `at + look`. For a target of 0.5 the ramp drops 0.5 /
        // look per frame, so a gain of 1 has come down by the time the peak arrives.
        const float target = window.empty() ? 1.0f : need[window.front()];
        if (target < current)
            current = std::max(target, current - (1 - target) / static_cast<float>(look));
        else
            current += (target - current) * release;
        // Never above what this frame itself needs.
        env[at] = std::min(current, need[at]);
        // The release has to continue from the gain actually used, not from the smoothed value.
        current = env[at];
        deepest = std::min(deepest, env[at]);
    }
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) x[f * channels + c] *= gain * env[f];
    // Reported as a positive reduction: a deepest gain of 0.5 gives about 6 dB.
    return deepest < 1 ? -20 * std::log10(deepest) : 0.0;
}

namespace {

// Low byte first, as WAV fields need, whatever the host's byte order.
void Put(std::ofstream& o, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteFloatWav(const std::string& path, const std::vector<float>& x, int channels, int rate) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    const auto data = static_cast<std::uint32_t>(x.size() * sizeof(float));
    o.write("RIFF", 4);
    // 36 counts what follows this field before the samples: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data header.
    Put(o, 36 + data, 4);
    o.write("WAVEfmt ", 8);
    Put(o, 16, 4);
    Put(o, 3, 2);  // IEEE float
    Put(o, static_cast<std::uint32_t>(channels), 2);
    Put(o, static_cast<std::uint32_t>(rate), 4);
    Put(o, static_cast<std::uint32_t>(rate * channels * 4), 4);
    Put(o, static_cast<std::uint32_t>(channels * 4), 2);
    Put(o, 32, 2);
    o.write("data", 4);
    Put(o, data, 4);
    for (float v : x) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(o, bits, 4);
    }
    return static_cast<bool>(o);
}

}  // namespace

LevelReport LevelWavFile(const std::string& in, const std::string& out, const LevelSettings& s) {
    LevelReport r;
    engine::audio::DecodeResult d = engine::audio::LoadWavFile(in);
    if (!d.Ok()) {
        r.error = d.error;
        return r;
    }
    std::vector<float> x = d.clip->samples;
    r.inputLufs = IntegratedLoudness(x, d.clip->channels, d.clip->sampleRate);
    // No finite gain can lift silence to the target.
    if (!std::isfinite(r.inputLufs)) {
        r.error = "the render of " + in + " is silent";
        return r;
    }
    r.gainDb = s.targetLufs - r.inputLufs;
    r.limitedDb = ApplyGainAndLimit(x, d.clip->channels, d.clip->sampleRate, r.gainDb, s);
    if (!WriteFloatWav(out, x, d.clip->channels, d.clip->sampleRate)) {
        r.error = "could not write " + out;
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace songmaker
