// An own song's level keeps the onsets that matter, never crowds its lines, and works harder
// towards the end of the song.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "level/OwnSongLevel.h"

using Ravlune::Level::OwnSongGapAt;
using Ravlune::Level::OwnSongLevelNotes;
using sdk::audioanalysis::Onset;

namespace {

std::vector<float> Times(const std::vector<Lumetra::ContentReader::NoteData>& notes) {
    std::vector<float> t;
    for (const auto& n : notes) t.push_back(n.timeAppear);
    return t;
}

// Onsets every `step` seconds from `from` to `to`, of strength `strength`.
void Add(std::vector<Onset>& out, float from, float to, float step, float strength) {
    for (float t = from; t < to; t += step) out.push_back({t, strength});
}

}  // namespace

TEST(OwnSongLevel, NoTwoNotesCloserThanTheGapOfTheirPlace) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> strength(0.01f, 3.0f);
    // Random sets, an onset every 30 ms (the analysis's densest), bursts between silences.
    std::vector<std::vector<Onset>> sets;
    for (int s = 0; s < 8; ++s) {
        std::vector<Onset> o;
        float t = 0.2f;
        std::exponential_distribution<float> gap(1.0f / (0.1f + 0.1f * static_cast<float>(s)));
        while (t < 120) {
            o.push_back({t, strength(rng)});
            t += 0.1f + gap(rng);
        }
        sets.push_back(o);
    }
    std::vector<Onset> dense, bursts;
    Add(dense, 0.05f, 180, 0.03f, 1);
    for (float b = 0; b < 150; b += 30) Add(bursts, b, b + 4, 0.1f, 2);
    sets.push_back(dense);
    sets.push_back(bursts);
    for (float tempo : {0.0f, 97.0f, 128.0f, 169.0f}) {
        for (const auto& onsets : sets) {
            const float length = onsets.back().timestamp + 1;
            auto notes = OwnSongLevelNotes(onsets, tempo, length);
            ASSERT_FALSE(notes.empty());
            for (std::size_t i = 1; i < notes.size(); ++i) {
                const float a = notes[i - 1].timeAppear, b = notes[i].timeAppear;
                ASSERT_GE(b - a, OwnSongGapAt(a, length) - 1e-4f) << "notes at " << a << " and " << b;
                EXPECT_EQ(notes[i].nodeID, static_cast<int>(i));
            }
        }
    }
}

TEST(OwnSongLevel, TheStrongerOnsetAndTheOneOnTheBeatWin) {
    // A weak onset just before a strong one gives way to it.
    std::vector<Onset> onsets = {{1.00f, 0.2f}, {1.15f, 2.0f}, {5.0f, 1.0f}};
    EXPECT_EQ(Times(OwnSongLevelNotes(onsets, 0, 10)), (std::vector<float>{1.15f, 5.0f}));

    // At 120 BPM, beats every 0.5 s on the whole seconds and half seconds; between two onsets of
    // equal strength, the one on the beat stays.
    std::vector<Onset> grid;
    for (int b = 0; b < 40; ++b) grid.push_back({0.5f * static_cast<float>(b) + 0.5f, 1.0f});
    grid.push_back({8.2f, 1.05f});  // off the grid, a little stronger than the beat at 8.0
    auto kept = Times(OwnSongLevelNotes(grid, 120, 25));
    EXPECT_NE(std::find(kept.begin(), kept.end(), 8.0f), kept.end());
    EXPECT_EQ(std::find(kept.begin(), kept.end(), 8.2f), kept.end());
    // Without a tempo strength alone decides.
    auto plain = Times(OwnSongLevelNotes(grid, 0, 25));
    EXPECT_NE(std::find(plain.begin(), plain.end(), 8.2f), plain.end());
}

TEST(OwnSongLevel, TheLevelGetsBusierTowardsItsEnd) {
    std::vector<Onset> dense;
    Add(dense, 0.1f, 200, 0.05f, 1);
    auto notes = Times(OwnSongLevelNotes(dense, 0, 200));
    auto countIn = [&](float a, float b) {
        return std::count_if(notes.begin(), notes.end(), [&](float t) { return t >= a && t < b; });
    };
    EXPECT_LE(countIn(0, 40), 40 / 0.5);
    EXPECT_GE(countIn(160, 200), 40 / 0.4);
    EXPECT_GT(countIn(160, 200), countIn(0, 40) * 7 / 5);
}

TEST(OwnSongLevel, UnusableOnsetsAreLeftOut) {
    std::vector<Onset> onsets = {{-0.5f, 1}, {NAN, 1},     {0.5f, NAN}, {1.0f, INFINITY},
                                 {2.0f, 1},  {9.9995f, 1}, {10.5f, 1},  {INFINITY, 1}};
    auto kept = Times(OwnSongLevelNotes(onsets, NAN, 10));
    EXPECT_EQ(kept, (std::vector<float>{0.5f, 2.0f, 9.9995f}))
        << "onsets past the end or not a time are dropped";
    EXPECT_TRUE(OwnSongLevelNotes({}, 120, 10).empty());
}

TEST(OwnSongLevel, TheHardestAttacksAreTheAccents) {
    // A steady beat with every eighth one three times as hard: those, and only those, shake.
    std::vector<Onset> onsets;
    for (int b = 0; b < 64; ++b)
        onsets.push_back({0.6f * static_cast<float>(b) + 0.6f, b % 8 == 0 ? 3.0f : 1.0f});
    auto notes = OwnSongLevelNotes(onsets, 100, 40);
    ASSERT_EQ(notes.size(), onsets.size());
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].isShake, i % 8 == 0) << "note " << i;
    // Where nothing stands out, nothing shakes.
    std::vector<Onset> flat;
    for (int b = 0; b < 50; ++b) flat.push_back({0.6f * static_cast<float>(b) + 0.6f, 1.0f});
    auto even = OwnSongLevelNotes(flat, 0, 40);
    EXPECT_EQ(std::count_if(even.begin(), even.end(), [](const auto& n) { return n.isShake; }), 0);
}
