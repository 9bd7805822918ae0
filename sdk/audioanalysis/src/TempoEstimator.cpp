#include "audioanalysis/TempoEstimator.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace sdk::audioanalysis {
namespace {
constexpr uint_t kWindow = 1024;
constexpr uint_t kHop = 512;
}  // namespace

double FoldTempo(double bpm) {
    if (!(bpm > 0.0) || !std::isfinite(bpm)) return 0.0;
    while (bpm < kMinBpm) bpm *= 2.0;
    while (bpm >= 2.0 * kMinBpm) bpm /= 2.0;
    return bpm;
}

struct TempoEstimator::Aubio {
    aubio_tempo_t* tempo = nullptr;
    fvec_t* input = nullptr;
    fvec_t* output = nullptr;
    ~Aubio() {
        if (tempo) del_aubio_tempo(tempo);
        if (input) del_fvec(input);
        if (output) del_fvec(output);
    }
};

TempoEstimator::TempoEstimator(int sampleRate) : aubio_(std::make_unique<Aubio>()) {
    if (sampleRate <= 0) return;
    aubio_->tempo = new_aubio_tempo("default", kWindow, kHop, static_cast<uint_t>(sampleRate));
    aubio_->input = new_fvec(kHop);
    aubio_->output = new_fvec(1);
}

TempoEstimator::~TempoEstimator() = default;

void TempoEstimator::Feed(std::span<const float> mono) {
    if (!aubio_->tempo || !aubio_->input || !aubio_->output) return;
    std::size_t pos = 0;
    auto process = [&] {
        aubio_tempo_do(aubio_->tempo, aubio_->input, aubio_->output);
        if (aubio_->output->data[0] != 0) beats_.push_back(aubio_tempo_get_last_s(aubio_->tempo));
    };
    if (!pending_.empty()) {
        const std::size_t take = std::min<std::size_t>(kHop - pending_.size(), mono.size());
        pending_.insert(pending_.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(take));
        pos = take;
        if (pending_.size() < kHop) return;
        std::copy(pending_.begin(), pending_.end(), aubio_->input->data);
        pending_.clear();
        process();
    }
    for (; pos + kHop <= mono.size(); pos += kHop) {
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(pos), kHop, aubio_->input->data);
        process();
    }
    pending_.assign(mono.begin() + static_cast<std::ptrdiff_t>(pos), mono.end());
}

double TempoEstimator::Bpm() const {
    if (beats_.size() < 4) return 0.0;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats_.size(); ++i) intervals.push_back(beats_[i] - beats_[i - 1]);
    std::vector<double> sorted = intervals;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    if (!(median > 0.0)) return 0.0;
    // Beat times come on a hop grid (11.6 ms); the mean of the intervals near the median is
    // much finer than any one of them. Intervals far off it are tracking slips.
    double sum = 0.0;
    int count = 0;
    for (double d : intervals) {
        if (std::abs(d - median) <= 0.1 * median) {
            sum += d;
            ++count;
        }
    }
    return FoldTempo(60.0 / (sum / count));
}

}  // namespace sdk::audioanalysis
