#include "audioanalysis/TempoEstimator.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

#include "audioanalysis/BandFlux.h"

namespace sdk::audioanalysis {
namespace {

// FFTW's planner is shared by every thread in the process, so it is made thread safe once.
void MakePlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

// Fewer seconds of music give no tempo.
constexpr double kShortestClip = 4.0;
// A faster metrical level is the beat when its off-beats (the half-beats of the slower level)
// repeat nearly as strongly as the beats do; measured on the tuning songs (docs/onset-analysis.md).
constexpr double kOffBeatRatio = 0.65;
constexpr int kCombHarmonics = 4;
// The faster level's own off-beats against it: under kNoSubdivision it is the finest pulse.
// kTatumBpm and up, such a level is not taken as the beat.
constexpr double kTatumBpm = 140.0;
constexpr double kNoSubdivision = 0.05;
constexpr double kEvenPulse = 0.95;
// Weaker off-beats (kWeakOffBeatRatio) suffice when the faster level repeats at kClearPulse of
// the function's power and its own half-beats at kSubdividedRatio of it.
constexpr double kWeakOffBeatRatio = 0.45;
constexpr double kSubdividedRatio = 0.7;
constexpr double kClearPulse = 0.2;

// Autocorrelation of `x` for lags 0..maxLag, each divided by the number of products: through
// the power spectrum of the zero-padded function (one FFT each way), not lag by lag.
std::vector<double> Autocorrelation(const std::vector<float>& x, std::size_t maxLag) {
    const std::size_t n = x.size();
    maxLag = std::min(maxLag, n - 1);
    std::size_t size = 1;
    while (size < n + maxLag + 1) size *= 2;
    std::vector<double> r(maxLag + 1, 0.0);
    // FFTW's half-complex transforms (estimated plans, so every run rounds alike).
    MakePlannerThreadSafe();
    float* const signal = fftwf_alloc_real(size);
    float* const spectrum = fftwf_alloc_real(size);
    const fftwf_plan forward =
        fftwf_plan_r2r_1d(static_cast<int>(size), signal, spectrum, FFTW_R2HC, FFTW_ESTIMATE);
    const fftwf_plan backward =
        fftwf_plan_r2r_1d(static_cast<int>(size), spectrum, signal, FFTW_HC2R, FFTW_ESTIMATE);
    if (signal && spectrum && forward && backward) {
        std::fill(std::copy(x.begin(), x.end(), signal), signal + size, 0.0f);
        fftwf_execute(forward);
        // Packed as [re 0..size/2, im size/2-1..1]: the power goes into the real parts.
        float* c = spectrum;
        c[0] = c[0] * c[0];
        c[size / 2] = c[size / 2] * c[size / 2];
        for (std::size_t k = 1; k < size / 2; ++k) {
            c[k] = c[k] * c[k] + c[size - k] * c[size - k];
            c[size - k] = 0.0f;
        }
        fftwf_execute(backward);
        // The inverse is unnormalised.
        for (std::size_t lag = 0; lag <= maxLag; ++lag)
            r[lag] =
                static_cast<double>(signal[lag] / static_cast<float>(size)) / static_cast<double>(n - lag);
    }
    if (forward) fftwf_destroy_plan(forward);
    if (backward) fftwf_destroy_plan(backward);
    fftwf_free(spectrum);
    fftwf_free(signal);
    return r;
}

double At(const std::vector<double>& r, double lag) {
    if (lag < 0 || lag > static_cast<double>(r.size() - 1)) return 0.0;
    const auto i = static_cast<std::size_t>(lag);
    const double f = lag - static_cast<double>(i);
    return i + 1 < r.size() ? r[i] * (1 - f) + r[i + 1] * f : r[i];
}

double Comb(const std::vector<double>& r, double lag) {
    double sum = 0.0;
    for (int k = 1; k <= kCombHarmonics; ++k) sum += At(r, k * lag);
    return sum;
}

// The beat period refined on the autocorrelation peaks at its multiples: each peak found near
// k * lag (parabolic interpolation) gives lag estimate peak / k; later ones are finer.
double RefineLag(const std::vector<double>& r, double lag) {
    double weighted = 0.0, weights = 0.0;
    for (int k = 1; k * lag + 3 < static_cast<double>(r.size()); ++k) {
        const auto centre = static_cast<std::ptrdiff_t>(std::lround(k * lag));
        std::ptrdiff_t best = centre;
        const std::ptrdiff_t reach = std::max<std::ptrdiff_t>(2, std::lround(0.02 * k * lag));
        for (std::ptrdiff_t i = centre - reach; i <= centre + reach; ++i)
            if (i > 0 && i + 1 < static_cast<std::ptrdiff_t>(r.size()) &&
                r[static_cast<std::size_t>(i)] > r[static_cast<std::size_t>(best)])
                best = i;
        if (best <= 0 || best + 1 >= static_cast<std::ptrdiff_t>(r.size())) continue;
        const double a = r[static_cast<std::size_t>(best - 1)], b = r[static_cast<std::size_t>(best)],
                     c = r[static_cast<std::size_t>(best + 1)];
        if (!(b > 0) || b < a || b < c) continue;
        const double denom = a - 2 * b + c;
        const double peak = static_cast<double>(best) + (denom < 0 ? 0.5 * (a - c) / denom : 0.0);
        weighted += b * k * (peak / k);  // weight k: a later peak pins the period k times finer
        weights += b * k;
    }
    return weights > 0 ? weighted / weights : lag;
}

}  // namespace

TempoEstimate EstimateTempo(std::span<const float> odf, double frameRate) {
    TempoEstimate result;
    if (!(frameRate > 0) || static_cast<double>(odf.size()) < kShortestClip * frameRate) return result;

    // The detection function above its own running mean (about one second): what repeats is the
    // attacks, not the loudness of a passage.
    const auto n = odf.size();
    const auto half = static_cast<std::size_t>(frameRate / 2);
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + odf[i];
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i > half ? i - half : 0, to = std::min(n, i + half + 1);
        const double mean = (prefix[to] - prefix[from]) / static_cast<double>(to - from);
        x[i] = static_cast<float>(std::max(0.0, odf[i] - mean));
    }

    const double minLag = 60.0 * frameRate / kMaxBpm;
    const double maxLag = 60.0 * frameRate / kMinBpm;
    const auto maxR = static_cast<std::size_t>(std::ceil(kCombHarmonics * 2 * maxLag)) + 4;
    const std::vector<double> r = Autocorrelation(x, std::min(maxR, n - 1));
    if (!(r[0] > 0)) return result;

    // The strongest period over the whole range, on a fine grid of tempos.
    double bestLag = 0, bestScore = 0;
    for (double bpm = kMinBpm / 2; bpm < kMaxBpm * 1.2; bpm += 0.05) {
        const double lag = 60.0 * frameRate / bpm;
        const double score = Comb(r, lag);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    if (!(bestScore > 0)) return result;
    bestLag = RefineLag(r, bestLag);

    // Its metrical levels in range, slowest first; a level gives way to the next faster one
    // when the beats of that one fall on off-beats nearly as strong as its own beats.
    double lag = bestLag;
    // A comb over a steady pulse scores three beats as high as one: come down to the pulse first.
    while (lag / 3 >= minLag / 2 && At(r, lag / 3) >= kOffBeatRatio * At(r, lag)) lag = RefineLag(r, lag / 3);
    while (lag < maxLag / 2) lag *= 2;  // the slowest level in range
    while (lag > maxLag) lag /= 2;
    while (60.0 * frameRate / (lag / 2) < kMaxBpm - 1.0) {  // the faster level must be in range
        const double onBeat = At(r, lag), offBeat = At(r, lag / 2), subdivision = At(r, lag / 4);
        const double fasterBpm = 120.0 * frameRate / lag;
        // A fast level that is itself the finest pulse (nothing repeats at its half) under a
        // slower one whose beats are accented is the tatum: eighth notes of a slow piano or
        // voice, counted in the slower level's beats. An even click track has no accent there.
        if (fasterBpm >= kTatumBpm && !(subdivision >= kNoSubdivision * offBeat) &&
            offBeat < kEvenPulse * onBeat)
            break;
        // Off-beats weaker than kOffBeatRatio still make the beat when that faster level is a
        // clear pulse that is itself evenly subdivided: kicks and snares of drum and bass whose
        // hats are half hidden under noise.
        const bool offBeatsStrong = offBeat >= kOffBeatRatio * onBeat;
        const bool subdividedPulse = offBeat >= kWeakOffBeatRatio * onBeat &&
                                     subdivision >= kSubdividedRatio * offBeat &&
                                     offBeat >= kClearPulse * r[0];
        if (!offBeatsStrong && !subdividedPulse) break;
        lag /= 2;
    }
    while (lag < minLag) lag *= 2;
    lag = RefineLag(r, lag);
    result.bpm = 60.0 * frameRate / lag;
    if (result.bpm >= kMaxBpm) result.bpm /= 2;
    if (result.bpm < kMinBpm) result.bpm *= 2;
    result.confidence = std::clamp(At(r, lag) / r[0], 0.0, 1.0);
    return result;
}

TempoEstimator::TempoEstimator(int sampleRate)
    : flux_(std::make_unique<BandFlux>(BandFluxSettings{}, sampleRate)) {}

TempoEstimator::~TempoEstimator() = default;

void TempoEstimator::Feed(std::span<const float> mono) { flux_->Feed(mono, odf_); }

TempoEstimate TempoEstimator::Estimate() const {
    return flux_->Valid() ? EstimateTempo(odf_, flux_->FrameRate()) : TempoEstimate{};
}

}  // namespace sdk::audioanalysis
