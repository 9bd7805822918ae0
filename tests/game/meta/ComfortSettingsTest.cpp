// The comfort settings in the stored-settings store, and the cap on full-screen flashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Settings.h"
#include "meta/settings/FlashLimiter.h"
#include "meta/settings/PlayerComfort.h"

namespace {
// Gives a test its own settings folder and keeps the shared engine::Settings open on it for the
// object's lifetime. Build it inside a test body, since current_test_info() is null when no test
// runs.
struct TempStore {
    std::filesystem::path dir;
    TempStore() {
        dir = std::filesystem::temp_directory_path() /
              ("comfort-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Starts from an empty folder, so values saved by an earlier run cannot show through.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Settings::Open(dir.string());
    }
    ~TempStore() {
        engine::Settings::Close();
        std::filesystem::remove_all(dir);
    }
    // Closing and opening again makes the store start over from the folder, so a test must save
    // first if it expects its values back.
    void Reopen() {
        engine::Settings::Close();
        engine::Settings::Open(dir.string());
    }
};
}  // namespace

TEST(ComfortSettings, AFreshStoreHasNoOffsetAndFullFlashing) {
    TempStore store;
    EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), 0);
    EXPECT_FALSE(Ravlune::Comfort::ReduceFlashing());
}

TEST(ComfortSettings, BothSurviveASaveAndAReopen) {
    TempStore store;
    Ravlune::Comfort::SetAudioOffsetMs(40);
    Ravlune::Comfort::SetReduceFlashing(true);
    ASSERT_TRUE(engine::Settings::Save());
    store.Reopen();
    EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), 40);
    EXPECT_DOUBLE_EQ(Ravlune::Comfort::AudioOffsetSeconds(), 0.040);
    EXPECT_TRUE(Ravlune::Comfort::ReduceFlashing());
}

TEST(ComfortSettings, OffsetsOutsideTheRangeAreClamped) {
    struct Case {
        int set, read;
    } cases[] = {{-1000, Ravlune::Comfort::kMinAudioOffsetMs},
                 {-300, -300},
                 {0, 0},
                 {500, 500},
                 {100000, Ravlune::Comfort::kMaxAudioOffsetMs}};
    // One store serves all rows; each row sets the offset twice, through the setter and straight
    // under the key, and expects the same reading.
    TempStore store;
    for (const Case& c : cases) {
        Ravlune::Comfort::SetAudioOffsetMs(c.set);
        EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), c.read) << c.set;
        // A value written into the file by hand is clamped when read.
        engine::Settings::SetInt(Ravlune::Comfort::kAudioOffsetKey, c.set);
        EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), c.read) << c.set;
    }
}

TEST(FlashLimiter, AtMostThreeChangesInAnyOneSecond) {
    Ravlune::Comfort::FlashLimiter limiter;
    // Flashes asked for 20 times a second for 5 seconds.
    int allowed = 0;
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
        const double t = i * 0.05;
        if (limiter.Allow(t)) {
            ++allowed;
            times.push_back(t);
        }
    }
    // Tries come at 0, 0.05, 0.10 and so on. The first three pass, the rest are refused until 1.0,
    // and the pattern repeats: three in each of five seconds makes 15.
    EXPECT_EQ(allowed, 15);
    // Each allowed time is held against the one three before it; 1e-9 absorbs rounding in i *
    // 0.05.
    for (std::size_t i = 3; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 3], 1.0 - 1e-9) << "four changes within one second at " << times[i];
}

TEST(FlashLimiter, SlowChangesAreAllAllowed) {
    Ravlune::Comfort::FlashLimiter limiter;
    // Any three steps take 1.02 s, so no four changes fall within one second.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(limiter.Allow(i * 0.34)) << i;
}
