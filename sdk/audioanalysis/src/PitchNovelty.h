// A detection term for note changes of a held, vibrating lead: energy in the flux's log bands
// that neither the band itself nor its neighbours (about a semitone each side) held at any time
// over about one vibrato cycle. A vibrato or a bend swings its partials back and forth through the
// same bands, so once a cycle is in the reference it adds nothing; a new note puts its partials
// where nothing was, even when its level hardly differs from the last one's (a legato step, a
// slow bowed attack).
#pragma once

#include <span>
#include <vector>

namespace sdk::audioanalysis {

struct PitchNoveltySettings {
    float lowHz = 110.0f, highHz = 4000.0f;  // the bands it reads
    int neighbours = 1;                      // bands each side a band is compared with
    int lag = 2;                             // the newest frame of the reference, frames back
    int referenceFrames = 26;                // frames the reference spans, ending `lag` back
};

class PitchNovelty {
public:
    // `centresHz`: the centre of each band of the frames Add will be given.
    PitchNovelty(const PitchNoveltySettings& settings, const std::vector<float>& centresHz);

    bool Valid() const { return count_ > 0; }
    // One frame's log bands in, one value out (0 until the reference has filled).
    void Add(std::span<const float> logBands, std::vector<float>& out);

private:
    PitchNoveltySettings settings_;
    std::size_t first_ = 0, count_ = 0;  // the bands read
    std::vector<float> reference_, maxed_;
    std::vector<float> history_;  // the last referenceFrames + lag frames of bands, a ring
    // The reference span's maximum in blocks (see Add): the current block's so far, and those of
    // each tail of the last complete one (referenceFrames rows).
    std::vector<float> prefix_, suffix_;
    std::size_t blockFill_ = 0;  // frames in the current block
    std::size_t frames_ = 0;     // frames seen
};

}  // namespace sdk::audioanalysis
