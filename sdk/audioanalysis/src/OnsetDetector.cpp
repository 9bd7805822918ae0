#include "audioanalysis/OnsetDetector.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace sdk::audioanalysis {
namespace {
constexpr std::array<std::string_view, 10> kMethods = {"default", "energy",   "hfc", "complex", "phase",
                                                       "wphase",  "specdiff", "kl",  "mkl",     "specflux"};
}

struct OnsetDetector::Aubio {
    aubio_onset_t* onset = nullptr;
    fvec_t* input = nullptr;
    fvec_t* output = nullptr;
    ~Aubio() {
        if (onset) del_aubio_onset(onset);
        if (input) del_fvec(input);
        if (output) del_fvec(output);
    }
};

OnsetDetector::OnsetDetector(const AnalysisSettings& settings, int sampleRate)
    : aubio_(std::make_unique<Aubio>()), settings_(settings) {
    if (std::find(kMethods.begin(), kMethods.end(), settings.method) == kMethods.end()) {
        error_ = "unknown onset method \"" + settings.method + "\"";
        return;
    }
    if (sampleRate <= 0 || settings.hopSize <= 0 || settings.windowSize < settings.hopSize) {
        error_ = "unusable analysis sizes";
        return;
    }
    aubio_->onset = new_aubio_onset(settings.method.c_str(), static_cast<uint_t>(settings.windowSize),
                                    static_cast<uint_t>(settings.hopSize), static_cast<uint_t>(sampleRate));
    aubio_->input = new_fvec(static_cast<uint_t>(settings.hopSize));
    aubio_->output = new_fvec(1);
    if (!aubio_->onset || !aubio_->input || !aubio_->output) {
        error_ = "aubio could not create the onset detector";
        return;
    }
    aubio_onset_set_threshold(aubio_->onset, settings.threshold);
    aubio_onset_set_silence(aubio_->onset, settings.silenceDb);
    aubio_onset_set_minioi_s(aubio_->onset, settings.minimumGap);
    if (settings.adaptiveWhitening)
        aubio_onset_set_awhitening(aubio_->onset, *settings.adaptiveWhitening ? 1 : 0);
    if (settings.compression) aubio_onset_set_compression(aubio_->onset, *settings.compression);
    pending_.reserve(static_cast<std::size_t>(settings.hopSize));
}

OnsetDetector::~OnsetDetector() = default;

void OnsetDetector::ProcessHop(std::vector<Onset>& out) {
    aubio_onset_do(aubio_->onset, aubio_->input, aubio_->output);
    if (aubio_->output->data[0] == 0) return;
    const double time = std::max(0.0, double{aubio_onset_get_last_s(aubio_->onset)} + settings_.timeOffset);
    // aubio keeps its own minimum interval; this makes the promise hold after the offset too.
    if (time - lastTime_ < settings_.minimumGap) return;
    lastTime_ = time;
    out.push_back({static_cast<float>(time), aubio_onset_get_descriptor(aubio_->onset)});
}

void OnsetDetector::Feed(std::span<const float> mono, std::vector<Onset>& out) {
    if (!Valid()) return;
    const std::size_t hop = static_cast<std::size_t>(settings_.hopSize);
    smpl_t* buffer = aubio_->input->data;
    std::size_t pos = 0;
    if (!pending_.empty()) {
        const std::size_t take = std::min(hop - pending_.size(), mono.size());
        pending_.insert(pending_.end(), mono.begin(), mono.begin() + static_cast<std::ptrdiff_t>(take));
        pos = take;
        if (pending_.size() < hop) return;
        std::copy(pending_.begin(), pending_.end(), buffer);
        pending_.clear();
        ProcessHop(out);
    }
    for (; pos + hop <= mono.size(); pos += hop) {
        std::copy_n(mono.begin() + static_cast<std::ptrdiff_t>(pos), hop, buffer);
        ProcessHop(out);
    }
    pending_.assign(mono.begin() + static_cast<std::ptrdiff_t>(pos), mono.end());
}

void OnsetDetector::Finish(std::vector<Onset>& out) {
    if (!Valid() || pending_.empty()) return;
    std::fill(aubio_->input->data, aubio_->input->data + settings_.hopSize, 0.0f);
    std::copy(pending_.begin(), pending_.end(), aubio_->input->data);
    pending_.clear();
    ProcessHop(out);
}

}  // namespace sdk::audioanalysis
