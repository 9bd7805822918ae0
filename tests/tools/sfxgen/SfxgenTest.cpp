// The committed effect files are the ones the recipes make, and each is a short, clean, distinct
// sound at a level below the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "Effects.h"
#include "engine/audio/WavFile.h"

namespace sfxgen {
namespace {

// RAVLUNE_RESOURCE_DIR is a string literal set by the build, so the tests read the effect files
// from the resource folder the build names.
std::string Committed(std::string_view id) {
    return std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Sfx/" + std::string(id) + ".wav";
}

TEST(Sfxgen, HasEveryEffectIdOfTheGameOnce) {
    const std::set<std::string_view> expected{"fx-dialog-open",
                                              "fx-interface-change",
                                              "fx-purchase",
                                              "fx-equip",
                                              "fx-favorite-add",
                                              "fx-favorite-remove",
                                              "fx-single-coin",
                                              "fx-several-coins",
                                              "fx-gem-count",
                                              "fx-star-archieved",
                                              "fx-perfect",
                                              "fx-tap",
                                              "fx-count",
                                              "fx-pause",
                                              "fx-dead",
                                              "fx-progress-milestone",
                                              "fx-firework-whistle",
                                              "fx-firework-explode"};
    std::set<std::string_view> ids;
    // insert reports false for an id already in the set, so a repeated recipe fails here by name.
    // The comparison below could not show it, since a set merges duplicates.
    for (const Effect& e : Effects()) EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    EXPECT_EQ(ids, expected);
}

TEST(Sfxgen, CommittedFilesAreWhatTheRecipesMake) {
    for (const Effect& e : Effects()) {
        const auto file = engine::audio::LoadWavFile(Committed(e.id));
        // An ASSERT ends the test at once, so file.clip is not dereferenced after a failed load.
        ASSERT_TRUE(file.Ok()) << file.error;
        EXPECT_EQ(file.clip->sampleRate, kRate);
        EXPECT_EQ(file.clip->channels, 1);
        const std::vector<float> made = e.render(kRate);
        // The lengths must agree before the loop, which indexes the file's samples by the size of
        // the rendered ones and would otherwise run past the end of a shorter file.
        ASSERT_EQ(file.clip->samples.size(), made.size()) << e.id << ": run sfxgen again";
        // The tolerance is about 0.00009, three steps on a signed 16-bit scale. It leaves room for
        // rounding but not for a changed recipe.
        for (std::size_t i = 0; i < made.size(); ++i)
            ASSERT_NEAR(file.clip->samples[i], made[i], 3.0 / 32768)
                << e.id << " at " << i << ": run sfxgen again";
    }
}

TEST(Sfxgen, EffectsAreShortCleanQuieterThanMusicAndDistinct) {
    std::vector<std::vector<float>> all;
    for (const Effect& e : Effects()) {
        const std::vector<float> s = e.render(kRate);
        const double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_GE(seconds, 0.03) << e.id;
        EXPECT_LE(seconds, 1.5) << e.id;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The slack of 1e-6 absorbs float rounding at the ceiling, while the lower bound of 0.2
        // catches an effect that came out nearly silent.
        EXPECT_LE(peak, kPeak + 1e-6) << e.id;
        EXPECT_GE(peak, 0.2f) << e.id;
        EXPECT_LT(std::fabs(s.front()), 0.01f) << e.id << " starts with a click";
        EXPECT_LT(std::fabs(s.back()), 0.01f) << e.id << " ends with a click";
        // Kept in the order of Effects(), so that an index into this list also finds the effect's
        // id in the message of the pairwise check.
        all.push_back(s);
    }
    // Starting b at a + 1 compares each pair once and no effect with itself.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            // Only the length both sounds share is compared, so a longer tail does not count as a
            // difference. Two effects that differ by 0.03 on a quarter of those samples average
            // 0.0075 and fail.
            const std::size_t n = std::min(all[a].size(), all[b].size());
            double diff = 0;
            for (std::size_t i = 0; i < n; ++i) diff += std::fabs(all[a][i] - all[b][i]);
            EXPECT_GT(diff / n, 0.01) << Effects()[a].id << " sounds like " << Effects()[b].id;
        }
}

}  // namespace
}  // namespace sfxgen
