// A detection term for note changes of a held, vibrating lead: energy in narrow (semitone) bands
// that neither the band itself nor its neighbours held at any time over about one vibrato cycle.
// A vibrato or a bend swings its partials back and forth through the same bands, so once a cycle
// is in the reference it adds nothing; a new note puts its partials where nothing was, even when
// its level hardly differs from the last one's (a legato step, a slow bowed attack).
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace sdk::audioanalysis {

struct PitchNoveltySettings {
    int bandsPerOctave = 12;
    float lowHz = 150.0f, highHz = 4000.0f;
    float compression = 2e3f;  // log10(1 + compression * band)
    int neighbours = 1;        // bands each side a band is compared with
    int lag = 2;               // the newest frame of the reference, frames back
    int referenceFrames = 31;  // frames the reference spans, ending `lag` back
};

class PitchNovelty {
public:
    // `magnitudeBins` = window / 2 + 1 bins of `windowSize` samples at `sampleRate`.
    PitchNovelty(const PitchNoveltySettings& settings, int sampleRate, int windowSize);

    bool Valid() const { return !filters_.empty(); }
    // One frame's magnitude spectrum in, one value out (0 until the reference has filled).
    void Add(std::span<const float> magnitude, std::vector<float>& out);

private:
    PitchNoveltySettings settings_;
    std::vector<std::pair<int, std::vector<float>>> filters_;  // (first bin, weights)
    // The same laid out flat for the per-frame loop: each band's first bin, bin count, weights.
    std::vector<std::size_t> firsts_, counts_;
    std::vector<float> weights_;
    std::size_t lastBin_ = 0;
    std::vector<float> bands_, reference_, maxed_;
    std::vector<float> history_;  // the last referenceFrames + lag frames of bands, a ring
    // The reference span's maximum in blocks (see Add): the current block's so far, and those of
    // each tail of the last complete one (referenceFrames rows).
    std::vector<float> prefix_, suffix_;
    std::size_t blockFill_ = 0;  // frames in the current block
    std::size_t frames_ = 0;     // frames seen
};

}  // namespace sdk::audioanalysis
