/*
 * Checks that GridOnsets adds the soft peaks that recur on the beat's grid and nothing else.
 * MakeSong builds a detection function with known loud and soft peaks, the tests pass the loud
 * ones as onsets already found, and SoftFound matches what comes back against the soft ones.
 * MakeSong times its frames by the default AnalysisSettings, so a test that changes the hop,
 * window or time offset has to change them there too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GridOnsets.h"

namespace aa = sdk::audioanalysis;

namespace {

constexpr int kRate = 44100;

// A detection function of 24 s at 120 BPM (sixteenths every 125 ms): loud peaks on the eighths,
// picked; soft ones on the sixteenths between them at `softShare` of those points, not picked;
// a low ripple everywhere.
struct Song {
    std::vector<float> odf;
    std::vector<std::uint8_t> quiet;
    std::vector<aa::Onset> found;
    std::vector<double> soft;  // times of the soft peaks
};

Song MakeSong(double softShare, double softHeight) {
    const aa::AnalysisSettings s;
    const double hop = static_cast<double>(s.hopSize) / kRate;
    // The time of frame 0; frame t lies at shift + t * hop. It must agree with the times
    // GridOnsets gives its onsets, as SoftFound allows only 2 ms of difference.
    const double shift = (s.hopSize - s.windowSize / 2.0) / kRate + s.timeOffset;
    Song song;
    const auto frames = static_cast<std::size_t>(24.0 / hop);
    song.odf.resize(frames);
    song.quiet.assign(frames, 0);
    for (std::size_t t = 0; t < frames; ++t)  // a ripple of 0.0005-0.0015
        song.odf[t] = 0.001f + 0.0005f * static_cast<float>(std::sin(static_cast<double>(t) * 2.3));
    // Rounds to the nearest frame, so a peak can land up to half a hop from the time asked for;
    // the times stored below are therefore computed back from the frame.
    const auto frameOf = [&](double time) {
        return static_cast<std::size_t>(std::lround((time - shift) / hop));
    };
    const double cell = 0.125;
    int softSeen = 0, softPlaced = 0;
    // k runs from 2 to 186: 93 even points get a loud peak, 92 odd ones may get a soft one. The
    // last lies at 23.26 s, inside the 24 s buffer.
    for (int k = 2; cell * (k + 1) < 23.5; ++k) {
        const double time = 0.01 + k * cell;  // the grid need not start at 0
        const std::size_t f = frameOf(time);
        if (k % 2 == 0) {
            song.odf[f] = 0.08f;
            song.found.push_back({static_cast<float>(shift + static_cast<double>(f) * hop), 0.08f});
            continue;
        }
        ++softSeen;
        // Evenly spread: point k is played while the played share so far is under softShare.
        if (softPlaced < softShare * softSeen) {
            // A share of 0.33 plays points 1, 4 and 7 (0 < 0.33, 1 < 1.32, 2 < 2.31); with 0.85
            // the first one left out is the seventh, since 6 < 5.95 fails.
            ++softPlaced;
            song.odf[f] = static_cast<float>(softHeight);
            song.soft.push_back(shift + static_cast<double>(f) * hop);
        }
    }
    return song;
}

// Counts each soft time at most once, so a doubled onset raises added.size() but not this count.
std::size_t SoftFound(const std::vector<aa::Onset>& added, const std::vector<double>& soft) {
    std::size_t n = 0;
    for (double t : soft)
        for (const aa::Onset& o : added)
            if (std::abs(o.timestamp - t) < 0.002) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

TEST(GridOnsets, FillsAPlayedPositionOfTheBeatAndNothingElse) {
    struct Case {
        const char* what;
        double softShare, softHeight, confidence;
        bool fills;
    };
    const Case cases[] = {
        {"soft sixteenths on every point", 1.0, 0.006, 0.6, true},
        {"on most points", 0.85, 0.006, 0.6, true},
        {"on a third of the points: not a played position", 0.33, 0.006, 0.6, false},
        {"a peak no higher than the ripple", 1.0, 0.0016, 0.6, false},
        {"an unsure tempo", 1.0, 0.006, 0.1, false},
    };
    const aa::AnalysisSettings settings;
    for (const Case& c : cases) {
        const Song song = MakeSong(c.softShare, c.softHeight);
        const auto added =
            aa::GridOnsets(song.found, song.odf, song.quiet, {}, kRate, 120.0, c.confidence, settings);
        const std::size_t hits = SoftFound(added, song.soft);
        if (c.fills) {
            // With all 92 soft peaks played, the integer division asks for 82 hits. Soft peaks are
            // at least 250 ms apart, so no onset matches two, and equal counts rule out strays and
            // duplicates.
            EXPECT_GE(hits, song.soft.size() * 9 / 10) << c.what;
            EXPECT_EQ(added.size(), hits) << c.what << ": every onset added is a soft peak";
        } else {
            EXPECT_TRUE(added.empty()) << c.what << ": " << added.size() << " added";
        }
        for (std::size_t i = 1; i < added.size(); ++i) EXPECT_LT(added[i - 1].timestamp, added[i].timestamp);
    }
}

TEST(GridOnsets, NeverAddsInSilenceOrBesideAnOnsetFound) {
    Song song = MakeSong(1.0, 0.006);
    aa::AnalysisSettings settings;
    const auto all = aa::GridOnsets(song.found, song.odf, song.quiet, {}, kRate, 120.0, 0.6, settings);
    ASSERT_FALSE(all.empty());
    // The second half under the silence gate: nothing added there.
    std::fill(song.quiet.begin() + static_cast<std::ptrdiff_t>(song.quiet.size() / 2), song.quiet.end(), 1);
    const auto gated = aa::GridOnsets(song.found, song.odf, song.quiet, {}, kRate, 120.0, 0.6, settings);
    for (const aa::Onset& o : gated) EXPECT_LT(o.timestamp, 12.1f);
    EXPECT_LT(gated.size(), all.size());
    const auto merged = aa::MergeOnsets(song.found, all);
    for (std::size_t i = 1; i < merged.size(); ++i)
        EXPECT_GE(merged[i].timestamp - merged[i - 1].timestamp, settings.minimumGap - 1e-4f);
    // Off, nothing.
    settings.gridSupport = 0.0f;
    EXPECT_TRUE(aa::GridOnsets(song.found, song.odf, song.quiet, {}, kRate, 120.0, 0.6, settings).empty());
}
