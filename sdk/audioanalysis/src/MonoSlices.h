// Interleaved PCM mixed down to one channel a slice at a time, as the detector reads it: a whole
// clip's mono copy would cost as much in fresh memory as its analysis does in arithmetic.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "audioanalysis/RhythmAnalyzer.h"

namespace sdk::audioanalysis {

// Calls `use` with frames [from, to) of `interleaved` (`channels` values a frame) as mono slices,
// in order; `scratch` holds a slice. Mono audio is handed on as it is, in one slice.
template <typename Use>
void ForEachMonoSlice(std::span<const float> interleaved, int channels, std::size_t from, std::size_t to,
                      std::vector<float>& scratch, Use&& use) {
    const auto c = static_cast<std::size_t>(channels);
    if (c == 1) {
        if (from < to) use(interleaved.subspan(from, to - from));
        return;
    }
    constexpr std::size_t kSlice = 16384;
    for (std::size_t at = from; at < to; at += kSlice) {
        const std::size_t end = std::min(to, at + kSlice);
        scratch.resize(end - at);
        MixToMono(interleaved.subspan(at * c, (end - at) * c), channels, scratch);
        use(std::span<const float>(scratch));
    }
}

}  // namespace sdk::audioanalysis
