#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"

namespace engine::audio {
namespace {

std::string Fixture(const std::string& name) { return std::string(RAVLUNE_TEST_FIXTURES) + "/" + name; }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Upward zero crossings of one channel between two times: a sine's frequency times the duration.
int Crossings(const AudioClip& clip, int channel, double from, double to) {
    int n = 0;
    const auto a = static_cast<std::int64_t>(from * clip.sampleRate),
               b = static_cast<std::int64_t>(to * clip.sampleRate);
    for (std::int64_t i = a + 1; i < b; ++i) {
        const float prev = clip.samples[(i - 1) * clip.channels + channel],
                    cur = clip.samples[i * clip.channels + channel];
        if (prev < 0 && cur >= 0) ++n;
    }
    return n;
}

struct FormatCase {
    const char* file;
    int rate;
    int channels;
    std::int64_t frames;  // exact: the encoder's delay and padding must be gone
    const char* name;
    std::int64_t slack = 0;  // MPEG-2 (under 32 kHz) streams keep the delay: mpg123 trims MPEG-1 only
};

class Mp3Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Mp3Format, DecodesToTheSourceLengthAndFormat) {
    const FormatCase& c = GetParam();
    const DecodeResult r = DecodeMp3File(Fixture(c.file));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.clip->sampleRate, c.rate);
    EXPECT_EQ(r.clip->channels, c.channels);
    EXPECT_GE(r.clip->Frames(), c.frames);
    EXPECT_LE(r.clip->Frames(), c.frames + c.slack);
    EXPECT_EQ(r.clip->name, c.name);
    EXPECT_NEAR(r.clip->Length(), static_cast<double>(r.clip->Frames()) / c.rate, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Format,
                         testing::Values(FormatCase{"stereo44_tagged.mp3", 44100, 2, 88200,
                                                    "stereo44_tagged"},
                                         FormatCase{"mono48.mp3", 48000, 1, 96000, "mono48"},
                                         FormatCase{"mono22050.mp3", 22050, 1, 22050, "mono22050", 2 * 1152},
                                         FormatCase{"mono32000.mp3", 32000, 1, 32000, "mono32000"},
                                         FormatCase{"My Tune.mp3", 48000, 1, 96000, "My Tune"}));

TEST(Mp3Decoder, KeepsChannelOrderAndPitch) {
    const DecodeResult r = DecodeMp3File(Fixture("stereo44_tagged.mp3"));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_NEAR(Crossings(*r.clip, 0, 0.5, 1.5), 440, 2);  // left
    EXPECT_NEAR(Crossings(*r.clip, 1, 0.5, 1.5), 660, 2);  // right
}

// A click in the source is at the same time in the decoded clip: what makes notes land on the music.
TEST(Mp3Decoder, IsGaplessToWithinAMillisecond) {
    const DecodeResult wav = LoadWavFile(Fixture("clicks.wav"));
    const DecodeResult mp3 = DecodeMp3File(Fixture("clicks.mp3"));
    ASSERT_TRUE(wav.Ok()) << wav.error;
    ASSERT_TRUE(mp3.Ok()) << mp3.error;
    auto peakNear = [](const AudioClip& clip, double t) {
        const auto a = static_cast<std::int64_t>((t - 0.1) * clip.sampleRate),
                   b = static_cast<std::int64_t>((t + 0.1) * clip.sampleRate);
        std::int64_t best = a;
        for (std::int64_t i = a; i < b; ++i)
            if (std::fabs(clip.samples[i * clip.channels]) > std::fabs(clip.samples[best * clip.channels]))
                best = i;
        return static_cast<double>(best) / clip.sampleRate;
    };
    for (double t : {0.5, 1.5}) {
        const double inWav = peakNear(*wav.clip, t);
        EXPECT_NEAR(inWav, t + 0.001, 0.001);  // the burst peaks inside its 2 ms
        EXPECT_NEAR(peakNear(*mp3.clip, t), inWav, 0.001) << "click at " << t;
    }
}

TEST(Mp3Decoder, MemoryAndFileGiveTheSameSamples) {
    const std::vector<std::uint8_t> bytes = ReadBytes(Fixture("mono48.mp3"));
    const DecodeResult fromMemory = DecodeMp3Memory(bytes, "song.mp3");
    const DecodeResult fromFile = DecodeMp3File(Fixture("mono48.mp3"));
    ASSERT_TRUE(fromMemory.Ok() && fromFile.Ok());
    EXPECT_EQ(fromMemory.clip->name, "song.mp3");
    EXPECT_EQ(fromMemory.clip->samples, fromFile.clip->samples);
}

TEST(Mp3Decoder, FileCutInTheMiddleKeepsWhatDecodes) {
    const DecodeResult full = DecodeMp3File(Fixture("stereo44_tagged.mp3"));
    const DecodeResult cut = DecodeMp3File(Fixture("cut_in_middle.mp3"));
    ASSERT_TRUE(cut.Ok()) << cut.error;
    EXPECT_GT(cut.clip->Length(), 0.7);
    EXPECT_LT(cut.clip->Length(), 1.3);
    // What decoded is the start of the song, sample for sample.
    ASSERT_TRUE(full.Ok());
    const std::size_t check = static_cast<std::size_t>(cut.clip->Frames() / 2) * 2;
    for (std::size_t i = 0; i < check; i += 997)
        ASSERT_NEAR(cut.clip->samples[i], full.clip->samples[i], 1e-6) << i;
}

struct BadCase {
    const char* file;
    const char* words;  // part of the message
};

class Mp3Refused : public testing::TestWithParam<BadCase> {};

TEST_P(Mp3Refused, WithAClearMessage) {
    const DecodeResult r = DecodeMp3File(Fixture(GetParam().file));
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.clip, nullptr);
    EXPECT_NE(r.error.find(GetParam().words), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Refused,
                         testing::Values(BadCase{"empty.mp3", "empty"}, BadCase{"text.mp3", "not MP3"},
                                         BadCase{"no-such-file.mp3", "does not exist"},
                                         BadCase{"", "not a file"}));

// Damaged data of every kind ends in a clip or an error, never a crash (the sanitizers watch).
TEST(Mp3Decoder, SurvivesTruncatedAndScrambledData) {
    const std::vector<std::uint8_t> good = ReadBytes(Fixture("stereo44_tagged.mp3"));
    std::mt19937 rng(7);
    for (std::size_t cut : {1u, 3u, 10u, 100u, 300u, 301u, 1000u, 5000u}) {
        const std::vector<std::uint8_t> head(good.begin(), good.begin() + std::min(cut, good.size()));
        const DecodeResult r = DecodeMp3Memory(head, "cut");
        EXPECT_TRUE(r.Ok() != !r.error.empty()) << cut;
    }
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> bad = good;
        for (int k = 0; k < 200; ++k) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        const DecodeResult r = DecodeMp3Memory(bad, "scrambled");
        if (r.Ok()) {
            for (float s : r.clip->samples) ASSERT_TRUE(std::isfinite(s));
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

}  // namespace
}  // namespace engine::audio
