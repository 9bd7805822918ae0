// Onsets the peak picker missed where the music's own grid says a note belongs: soft hats under
// noise or under a held cymbal on a sixteenth grid the rest of the song plays. Once the whole
// song and its tempo are known, the grid's phase is read from the onsets found near each point,
// and a grid point the same position of the neighbouring beats keeps playing gets an onset when
// the detection function has a peak there that stands above its neighbourhood, if less far than
// the picker asks everywhere else. The onset sits at that peak, not on the grid.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/Onset.h"

namespace sdk::audioanalysis {

// `odf` and `quiet`: the whole song's rhythm function (the detection function without the pitch
// novelty, which lifts a noise's held chords as readily as a lead's notes) and silence flags, one
// a hop from the song's start; `hat`: the detector's hat function, aligned with them (may be
// empty); `found`: the onsets picked, in time order. Returns the onsets to add, in time order
// (none when the tempo is unknown or unsure, or settings.gridSupport is 0).
std::vector<Onset> GridOnsets(std::span<const Onset> found, std::span<const float> odf,
                              std::span<const std::uint8_t> quiet, std::span<const float> hat, int sampleRate,
                              double bpm, double confidence, const AnalysisSettings& settings);

// `found` with `extra` merged in, in time order.
std::vector<Onset> MergeOnsets(std::vector<Onset> found, std::span<const Onset> extra);

}  // namespace sdk::audioanalysis
