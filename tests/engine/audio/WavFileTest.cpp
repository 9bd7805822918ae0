#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/WavFile.h"

namespace engine::audio {
namespace {

class WavFile : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ravlune-wav-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(WavFile, RoundTripsStereoAndMono) {
    for (int channels : {1, 2}) {
        AudioClip clip;
        clip.channels = channels;
        clip.sampleRate = channels == 1 ? 48000 : 44100;
        for (int i = 0; i < 1000 * channels; ++i) clip.samples.push_back(std::sin(i * 0.01f) * 0.8f);
        clip.samples[3] = 1.5f;  // out of range: written clamped
        const std::string path = (dir_ / ("clip" + std::to_string(channels) + ".wav")).string();
        std::string error;
        ASSERT_TRUE(WriteWavFile(path, clip, error)) << error;
        const DecodeResult back = LoadWavFile(path);
        ASSERT_TRUE(back.Ok()) << back.error;
        EXPECT_EQ(back.clip->channels, channels);
        EXPECT_EQ(back.clip->sampleRate, clip.sampleRate);
        EXPECT_EQ(back.clip->name, "clip" + std::to_string(channels));
        ASSERT_EQ(back.clip->samples.size(), clip.samples.size());
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            ASSERT_NEAR(back.clip->samples[i], std::clamp(clip.samples[i], -1.0f, 1.0f), 1.0f / 16000) << i;
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(WavFile, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    AudioClip clip{"x", 1, 48000, std::vector<float>(100, 0.1f)};
    std::string error;
    const auto path = dir_ / "missing" / "x.wav";
    EXPECT_FALSE(WriteWavFile(path.string(), clip, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WavFile, ReplacesAnOlderFileWhole) {
    const std::string path = (dir_ / "a.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWavFile(path, AudioClip{"a", 1, 48000, std::vector<float>(48000, 0.2f)}, error));
    ASSERT_TRUE(WriteWavFile(path, AudioClip{"a", 2, 48000, std::vector<float>(20, -0.2f)}, error));
    const DecodeResult back = LoadWavFile(path);
    ASSERT_TRUE(back.Ok()) << back.error;
    EXPECT_EQ(back.clip->Frames(), 10);
}

TEST_F(WavFile, RefusesWhatIsNotAWav) {
    const std::string path = (dir_ / "text.wav").string();
    std::ofstream(path) << "RIFF but not really a wave file at all";
    const DecodeResult r = LoadWavFile(path);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(LoadWavFile((dir_ / "none.wav").string()).Ok());
    std::string error;
    EXPECT_FALSE(WriteWavFile((dir_ / "bad.wav").string(), AudioClip{}, error));
}

}  // namespace
}  // namespace engine::audio
