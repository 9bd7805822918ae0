/*
 * Writes clips as WAV files and loads them back to compare format and samples, then loads files
 * built byte by byte whose size fields disagree with what is there. The file-system tests share a
 * fixture that gives them a folder and removes it afterwards; the chunk tests write one file each
 * and delete it before checking the result. A failed load or write must come with an error text,
 * and where the cause matters part of that text is checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"

namespace engine::audio {
namespace {

// The test's name is part of the folder's, so tests of this fixture do not see each other's files.
// A folder that is already there is accepted by create_directories.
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
        // The sine stays within 0.8, so the sample set below is the one value that needs clamping.
        // Index 3 is frame 3 in mono and the right channel of frame 1 in stereo.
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
        // 1 / 16000 is about two 16-bit steps, enough for the rounding. The 1.5 written above has
        // to come back as about 1.0.
        for (std::size_t i = 0; i < clip.samples.size(); ++i)
            ASSERT_NEAR(back.clip->samples[i], std::clamp(clip.samples[i], -1.0f, 1.0f), 1.0f / 16000) << i;
        // No file may remain at path + ".part" after a successful write.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
}

TEST_F(WavFile, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    // The braces fill the members by position: name, channels, sample rate, samples. The clip
    // itself is valid, so the missing folder is what makes the write fail.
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
    // Far shorter than the first file: 20 samples in 2 channels are 10 frames. If the old file
    // were overwritten in place without being cut, its remains would still be on disk behind them.
    ASSERT_TRUE(WriteWavFile(path, AudioClip{"a", 2, 48000, std::vector<float>(20, -0.2f)}, error));
    const DecodeResult back = LoadWavFile(path);
    ASSERT_TRUE(back.Ok()) << back.error;
    EXPECT_EQ(back.clip->Frames(), 10);
}

TEST_F(WavFile, RefusesWhatIsNotAWav) {
    const std::string path = (dir_ / "text.wav").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load. It starts with RIFF to show that these four letters are not enough.
    std::ofstream(path) << "RIFF but not really a wave file at all";
    const DecodeResult r = LoadWavFile(path);
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(LoadWavFile((dir_ / "none.wav").string()).Ok());
    std::string error;
    // A default AudioClip is refused by the writer too, not turned into a file.
    EXPECT_FALSE(WriteWavFile((dir_ / "bad.wav").string(), AudioClip{}, error));
}

// A 16-bit PCM WAV as a file holds it: chunk sizes as given, which need not be true.
struct WavBytes {
    int channels = 1;
    // Frames times channels must stay at or below 31768, or the rising samples that Make writes
    // pass 32767 and turn negative.
    int frames = 0;                            // frames really present
    std::optional<std::uint32_t> dataClaim{};  // the data chunk's size field; the true size if unset
    // If unset, the true size: the whole file less 8 bytes.
    std::optional<std::uint32_t> riffClaim{};
    // Written as it is, so an id needs exactly four characters.
    std::string chunkBeforeData{};  // id of an extra chunk before the data, "" for none
    // What the extra chunk's size field says; chunkBytes is what really follows it. Both are
    // ignored without an id.
    std::uint32_t chunkClaim = 0;
    std::size_t chunkBytes = 0;

    std::string Make() const {
        std::string b;
        // WAV numbers are little-endian: 0x80000000 is written 00 00 00 80.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&](std::uint16_t v) {
            b.push_back(static_cast<char>(v));
            b.push_back(static_cast<char>(v >> 8));
        };
        const auto data = static_cast<std::uint32_t>(frames * channels * 2);
        b += "RIFF";
        // Holds the place when no claim is given; the real size is known only at the end and
        // patched in there.
        u32(riffClaim.value_or(0));
        b += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(static_cast<std::uint16_t>(channels));
        u32(48000);
        // Bytes per second: 96000 for mono, 192000 for stereo.
        u32(48000u * channels * 2);
        u16(static_cast<std::uint16_t>(channels * 2));
        u16(16);
        if (!chunkBeforeData.empty()) {
            b += chunkBeforeData;
            u32(chunkClaim);
            b.append(chunkBytes, 'x');
        }
        b += "data";
        u32(dataClaim.value_or(data));
        // Rising values, so the last sample tells where the loaded data ended: the 1000th is 1999.
        for (int i = 0; i < frames * channels; ++i) u16(static_cast<std::uint16_t>(1000 + i));
        if (!riffClaim) {
            // The id and the size field itself do not count: a bare 44-byte header gives 36.
            const auto riff = static_cast<std::uint32_t>(b.size() - 8);
            for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(riff >> (8 * i));
        }
        return b;
    }
};

struct ChunkCase {
    const char* what;
    WavBytes wav;
    std::int64_t frames;  // -1: refused
    const char* words;    // part of the refusal
};

class WavChunks : public testing::TestWithParam<ChunkCase> {};

// Sizes in the file are claims: a 44-byte file that claims 2 GB of samples must not make anyone
// allocate 2 GB. A data chunk cut short plays what is there; other overruns are damage.
TEST_P(WavChunks, AreBoundedByTheFile) {
    const ChunkCase& c = GetParam();
    const auto path = std::filesystem::path(testing::TempDir()) /
                      ("ravlune-wav-chunks-" + std::to_string(::getpid()) + ".wav");
    {
        // The inner block closes the stream, so all bytes are in the file before it is loaded.
        std::ofstream out(path, std::ios::binary);
        const std::string bytes = c.wav.Make();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const DecodeResult r = LoadWavFile(path.string());
    // Removed before the checks, because a failed ASSERT or the early return would skip it further
    // down.
    std::filesystem::remove(path);
    if (c.frames < 0) {
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_NE(r.error.find(c.words), std::string::npos) << c.what << ": " << r.error;
        return;
    }
    ASSERT_TRUE(r.Ok()) << c.what << ": " << r.error;
    EXPECT_EQ(r.clip->Frames(), c.frames) << c.what;
    // Checks that the clip ends on the last real sample and not on padding: 300 stereo frames end
    // at 1000 + 600 - 1 = 1599, divided by 32768.
    EXPECT_FLOAT_EQ(r.clip->samples.back(),
                    static_cast<float>(1000 + c.frames * c.wav.channels - 1) / 32768.0f)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavChunks,
    testing::Values(
        ChunkCase{"header only, claiming 2 GB", WavBytes{.dataClaim = 0x80000000u}, -1, "no audio"},
        ChunkCase{"1000 frames, claiming 2 GB", WavBytes{.frames = 1000, .dataClaim = 0x80000000u}, 1000, ""},
        ChunkCase{"stereo, claiming 4 GB", WavBytes{.channels = 2, .frames = 300, .dataClaim = 0xFFFFFFFFu},
                  300, ""},
        ChunkCase{"a RIFF size past the end", WavBytes{.frames = 500, .riffClaim = 0x7FFFFFF0u}, 500, ""},
        ChunkCase{"half a frame at the end", WavBytes{.channels = 2, .frames = 100, .dataClaim = 402}, 100,
                  ""},
        ChunkCase{
            "a list chunk running past the end",
            WavBytes{.frames = 100, .chunkBeforeData = "LIST", .chunkClaim = 0x40000000u, .chunkBytes = 20},
            -1, "LIST"},
        ChunkCase{"a list chunk that fits",
                  WavBytes{.frames = 100, .chunkBeforeData = "LIST", .chunkClaim = 20, .chunkBytes = 20}, 100,
                  ""}));

// Opening a FIFO without a writer for reading normally blocks, so a loader that skipped the type
// check would hang here. A folder must be refused in the same words.
TEST_F(WavFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const std::string fifo = (dir_ / "pipe.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const DecodeResult r = LoadWavFile(fifo);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find("not a file"), std::string::npos) << r.error;
    EXPECT_NE(LoadWavFile(dir_.string()).error.find("not a file"), std::string::npos);
}

}  // namespace
}  // namespace engine::audio
