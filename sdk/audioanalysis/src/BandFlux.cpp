#include "audioanalysis/BandFlux.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "FastLog.h"

namespace sdk::audioanalysis {

namespace {

// FFTW's planner is shared by every thread in the process (aubio's methods use it too), so it is
// made thread safe once; executing a plan on its own buffers is safe anyway.
void MakePlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

}  // namespace

// ProcessHop is built twice on x86-64, for AVX2 and the baseline, and picked at load time: its
// loops run twice as wide on AVX2. FMA stays off, so both versions round alike.
#if defined(__x86_64__)
#define RAVLUNE_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define RAVLUNE_AVX2_CLONES
#endif

struct BandFlux::Impl {
    // A real-to-complex FFT: half the work of a complex one, and no phase is needed.
    fftwf_plan plan = nullptr;
    float* frame = nullptr;
    fftwf_complex* spectrum = nullptr;
    std::vector<float> window;  // Hann
    // The window is samples[start, start + windowSize); the buffer holds many hops more, so the
    // window slides by moving `start`, and the samples are moved back only when it reaches the end.
    std::vector<float> samples;
    std::size_t start = 0;
    std::size_t filled = 0;  // samples of the current hop received
    std::vector<float> magnitude;
    // Triangular filters as (first bin, weights), each summing to one.
    std::vector<std::pair<int, std::vector<float>>> filters;
    // The last lag + referenceFrames - 1 frames' log bands, oldest first.
    std::vector<std::vector<float>> history;
    std::vector<float> reference;
    std::vector<float> bands, maxed, weights;
    std::vector<float> meanRise;  // per-band floor: each band's recent mean rise
    float silencePower = 0.0f;
    std::size_t firstBin = 1, lastBin = 0;  // the bins the filters cover
    ~Impl() {
        if (plan) fftwf_destroy_plan(plan);
        if (frame) fftwf_free(frame);
        if (spectrum) fftwf_free(spectrum);
    }
};

BandFlux::BandFlux(const BandFluxSettings& settings, int sampleRate)
    : impl_(std::make_unique<Impl>()), settings_(settings), sampleRate_(sampleRate) {
    const int n = settings.windowSize;
    if (sampleRate <= 0 || settings.hopSize <= 0 || n < settings.hopSize || n < 64 || (n & (n - 1)) != 0 ||
        settings.lag < 1 || settings.referenceFrames < 1 || settings.bandsPerOctave < 1 ||
        settings.maxFilterBands < 1)
        return;
    Impl& m = *impl_;
    MakePlannerThreadSafe();
    m.frame = fftwf_alloc_real(static_cast<std::size_t>(n));
    m.spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    if (!m.frame || !m.spectrum) return;
    // Estimated, not measured: the same plan (and so the same rounding) on every run and machine.
    m.plan = fftwf_plan_dft_r2c_1d(n, m.frame, m.spectrum, FFTW_ESTIMATE);
    if (!m.plan) return;
    m.window.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        m.window[static_cast<std::size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
    m.samples.assign(static_cast<std::size_t>(n + 64 * settings.hopSize), 0.0f);
    m.magnitude.resize(static_cast<std::size_t>(n / 2 + 1));

    // Band centres on a log scale, as FFT bins; bands that fall on the same bin are one band.
    const double binHz = static_cast<double>(sampleRate) / n;
    const double high = std::min<double>(settings.highHz, sampleRate / 2.0 - binHz);
    std::vector<int> centres;
    for (double f = settings.lowHz; f <= high; f *= std::pow(2.0, 1.0 / settings.bandsPerOctave)) {
        const int bin = static_cast<int>(std::lround(f / binHz));
        if (bin >= 1 && (centres.empty() || bin > centres.back())) centres.push_back(bin);
    }
    for (std::size_t i = 1; i + 1 < centres.size(); ++i) {
        const int lo = centres[i - 1], mid = centres[i], hi = centres[i + 1];
        centresHz_.push_back(static_cast<float>(mid * binHz));
        std::vector<float> w;
        for (int b = lo; b <= hi; ++b) {
            const double v = b <= mid ? static_cast<double>(b - lo) / (mid - lo)
                                      : static_cast<double>(hi - b) / (hi - mid);
            w.push_back(static_cast<float>(v));
        }
        double sum = 0;
        for (float v : w) sum += v;
        for (float& v : w) v = static_cast<float>(v / sum);
        m.filters.emplace_back(lo, std::move(w));
    }
    if (m.filters.empty()) return;
    m.firstBin = static_cast<std::size_t>(std::max(1, m.filters.front().first));
    m.lastBin = static_cast<std::size_t>(m.filters.back().first) + m.filters.back().second.size() - 1;
    m.bands.resize(m.filters.size());
    for (std::size_t b = 0; b < m.filters.size(); ++b) {
        const double position = m.filters.size() > 1 ? static_cast<double>(b) / (m.filters.size() - 1) : 0.5;
        m.weights.push_back(static_cast<float>(1.0 + settings.tilt * (2.0 * position - 1.0)));
    }
    m.maxed.resize(m.filters.size());
    m.history.assign(static_cast<std::size_t>(settings.lag + settings.referenceFrames - 1),
                     std::vector<float>(m.filters.size(), 0.0f));
    m.reference.resize(m.filters.size());
    m.meanRise.assign(m.filters.size(), 0.0f);
    // The Hann window's mean square is 3/8: compare the windowed power with the gate on that basis.
    m.silencePower = static_cast<float>(std::pow(10.0, settings.silenceDb / 10.0) * 0.375 * n);
    valid_ = true;
}

BandFlux::~BandFlux() = default;

RAVLUNE_AVX2_CLONES void BandFlux::ProcessHop(std::vector<float>& out, std::vector<std::uint8_t>* quiet) {
    Impl& m = *impl_;
    const auto n = static_cast<std::size_t>(settings_.windowSize);
    // Eight running sums instead of one, so the loop vectorises (n is a power of two >= 64).
    const float* __restrict samples = m.samples.data() + m.start;
    const float* __restrict window = m.window.data();
    float* __restrict frame = m.frame;
    float partial[8] = {};
    for (std::size_t i = 0; i < n; i += 8) {
        for (std::size_t j = 0; j < 8; ++j) {
            const float v = samples[i + j] * window[i + j];
            frame[i + j] = v;
            partial[j] += v * v;
        }
    }
    float power = 0.0f;
    for (float p : partial) power += p;
    fftwf_execute(m.plan);
    const fftwf_complex* c = m.spectrum;
    // Scaled so that a full-scale sine has magnitude 1 in its bin.
    const float scale = 4.0f / static_cast<float>(n);
    // Only the bins the filterbank reads; bin 0 never is (the lowest band starts above it).
    const std::size_t top = std::min(m.lastBin, n / 2 - 1);
    for (std::size_t k = m.firstBin; k <= top; ++k)
        m.magnitude[k] = std::sqrt(c[k][0] * c[k][0] + c[k][1] * c[k][1]) * scale;
    if (m.lastBin >= n / 2) m.magnitude[n / 2] = std::abs(c[n / 2][0]) * scale;

    const float compression = settings_.compression;
    for (std::size_t b = 0; b < m.filters.size(); ++b) {
        const auto& [first, weights] = m.filters[b];
        float sum = 0.0f;
        for (std::size_t i = 0; i < weights.size(); ++i)
            sum += weights[i] * m.magnitude[static_cast<std::size_t>(first) + i];
        m.bands[b] = 1.0f + compression * sum;
    }
    for (float& v : m.bands) v = FastLog10(v);
    if (sink_) sink_(m.bands);

    // The frame `lag` back (or the loudest of the reference frames), each band raised to the
    // loudest of its neighbours.
    const std::vector<float>* reference = &m.history.front();
    if (settings_.referenceFrames > 1) {
        m.reference = m.history.front();
        for (int f = 1; f < settings_.referenceFrames; ++f) {
            const std::vector<float>& h = m.history[static_cast<std::size_t>(f)];
            for (std::size_t b = 0; b < h.size(); ++b) m.reference[b] = std::max(m.reference[b], h[b]);
        }
        reference = &m.reference;
    }
    const std::vector<float>& old = *reference;
    const int half = settings_.maxFilterBands / 2;
    const int count = static_cast<int>(old.size());
    for (int b = 0; b < count; ++b) {
        float v = old[static_cast<std::size_t>(b)];
        for (int d = -half; d <= half; ++d) {
            const int j = b + d;
            if (j >= 0 && j < count) v = std::max(v, old[static_cast<std::size_t>(j)]);
        }
        m.maxed[static_cast<std::size_t>(b)] = v;
    }
    float flux = 0.0f;
    if (settings_.floorFactor > 0.0f) {
        const float k = settings_.floorFactor, decay = settings_.floorDecay;
        // The mean is updated after the band is measured, so an attack does not raise its own floor.
        for (std::size_t b = 0; b < m.bands.size(); ++b) {
            const float rise = std::max(0.0f, m.bands[b] - m.maxed[b]);
            flux += m.weights[b] * std::max(0.0f, rise - k * m.meanRise[b]);
            m.meanRise[b] = decay * m.meanRise[b] + (1.0f - decay) * rise;
        }
    } else {
        for (std::size_t b = 0; b < m.bands.size(); ++b)
            flux += m.weights[b] * std::max(0.0f, m.bands[b] - m.maxed[b]);
    }
    std::rotate(m.history.begin(), m.history.begin() + 1, m.history.end());
    m.history.back() = m.bands;
    const bool silent = power < m.silencePower;
    const float value = flux / static_cast<float>(m.bands.size());
    if (quiet) {
        quiet->push_back(silent ? 1 : 0);
        out.push_back(value);
    } else {
        out.push_back(silent ? 0.0f : value);
    }
}

void BandFlux::Feed(std::span<const float> mono, std::vector<float>& out, std::vector<std::uint8_t>* quiet) {
    if (!valid_) return;
    Impl& m = *impl_;
    const auto n = static_cast<std::size_t>(settings_.windowSize);
    const auto hop = static_cast<std::size_t>(settings_.hopSize);
    std::size_t pos = 0;
    while (pos < mono.size()) {
        // The window slides by one hop: new samples go to its end.
        const std::size_t take = std::min(hop - m.filled, mono.size() - pos);
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(pos), take,
                    m.samples.begin() + static_cast<std::ptrdiff_t>(m.start + n - hop + m.filled));
        m.filled += take;
        pos += take;
        if (m.filled == hop) {
            ProcessHop(out, quiet);
            m.start += hop;
            if (m.start + n > m.samples.size()) {
                // Keep the part of the window the next one shares, at the buffer's start.
                std::copy(m.samples.begin() + static_cast<std::ptrdiff_t>(m.start),
                          m.samples.begin() + static_cast<std::ptrdiff_t>(m.start + n - hop),
                          m.samples.begin());
                m.start = 0;
            }
            m.filled = 0;
        }
    }
}

void BandFlux::Finish(std::vector<float>& out, std::vector<std::uint8_t>* quiet) {
    if (!valid_ || impl_->filled == 0) return;
    Impl& m = *impl_;
    const auto n = static_cast<std::size_t>(settings_.windowSize);
    const auto hop = static_cast<std::size_t>(settings_.hopSize);
    std::fill(m.samples.begin() + static_cast<std::ptrdiff_t>(m.start + n - hop + m.filled),
              m.samples.begin() + static_cast<std::ptrdiff_t>(m.start + n), 0.0f);
    ProcessHop(out, quiet);
    m.filled = 0;
}

}  // namespace sdk::audioanalysis
