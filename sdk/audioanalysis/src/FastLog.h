// log10 for the detector's band compression, written so a loop over an array of bands vectorises
// (the C library's log10f is one call per value). Within 1e-6 of log10 for 1 <= x < 1e7, the
// range the compression feeds it (1 + factor * band).
#pragma once

#include <bit>
#include <cstdint>

namespace sdk::audioanalysis {

inline float FastLog10(float x) {
    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh((m - 1) / (m + 1)) as its series:
    // |t| <= 0.172, so the terms after t^9 are under 1e-9.
    const auto bits = std::bit_cast<std::uint32_t>(x);
    int e = static_cast<int>((bits >> 23) & 0xff) - 127;
    float m = std::bit_cast<float>((bits & 0x007fffffu) | 0x3f800000u);
    const bool high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = high ? e + 1 : e;
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (2.0f + t2 * (2.0f / 3 + t2 * (2.0f / 5 + t2 * (2.0f / 7 + t2 * (2.0f / 9)))));
    constexpr float kLn2 = 0.693147180559945f, kLog10E = 0.434294481903252f;
    return (static_cast<float>(e) * kLn2 + series) * kLog10E;
}

}  // namespace sdk::audioanalysis
