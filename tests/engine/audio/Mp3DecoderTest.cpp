/*
 * Decodes MP3 fixtures and checks the clips against known lengths, rates, tones and click times,
 * then feeds damaged, foreign and oversized input and expects an error or, where something
 * decodes, sane samples. Input reaches the decoder as a path or as bytes in memory, and the
 * outcome comes back as a DecodeResult whose clip is null on refusal, so success has to be
 * established before the clip is read. The second half builds its inputs in memory by joining
 * tags, junk and foreign signatures to a fixture's frames. Files written along the way go to the
 * temporary folder under names with the process id, so test processes running side by side do not
 * share them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"

namespace engine::audio {
namespace {

// RAVLUNE_TEST_FIXTURES must be defined by the build as the fixture folder. An empty name gives
// that folder itself with a trailing slash, which the "not a file" case below relies on.
std::string Fixture(const std::string& name) { return std::string(RAVLUNE_TEST_FIXTURES) + "/" + name; }

// A path that cannot be opened gives an empty vector and no error, so a missing fixture shows up
// only in what the caller checks later.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Upward zero crossings of one channel between two times: a sine's frequency times the duration.
int Crossings(const AudioClip& clip, int channel, double from, double to) {
    int n = 0;
    // The times are cut to whole frames and the loop starts one later, so that i - 1 stays inside
    // the window. The caller must keep `to` within the clip: 0.5 to 1.5 s at 44100 Hz reads frames
    // 22050 to 66149.
    const auto a = static_cast<std::int64_t>(from * clip.sampleRate),
               b = static_cast<std::int64_t>(to * clip.sampleRate);
    for (std::int64_t i = a + 1; i < b; ++i) {
        const float prev = clip.samples[(i - 1) * clip.channels + channel],
                    cur = clip.samples[i * clip.channels + channel];
        // Strict on one side and not on the other, so a sample of exactly zero is counted once:
        // -0.1, 0, 0.1 is one crossing.
        if (prev < 0 && cur >= 0) ++n;
    }
    return n;
}

struct FormatCase {
    const char* file;
    int rate;
    int channels;
    std::int64_t frames;  // exact: the encoder's delay and padding must be gone
    // The file name without its extension, spaces kept.
    const char* name;
    std::int64_t slack = 0;  // MPEG-2 (under 32 kHz) streams keep the delay: mpg123 trims MPEG-1 only
};

class Mp3Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Mp3Format, DecodesToTheSourceLengthAndFormat) {
    const FormatCase& c = GetParam();
    const DecodeResult r = DecodeMp3File(Fixture(c.file));
    // ASSERT leaves the test on failure, which keeps the lines below from dereferencing a null
    // clip.
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.clip->sampleRate, c.rate);
    EXPECT_EQ(r.clip->channels, c.channels);
    // With a slack of 0 the two bounds demand the exact frame count. For mono22050.mp3 they accept
    // 22050 to 24354 frames, that is up to 2 * 1152 too many.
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

// The window is one second long, so the crossings equal the frequency in Hz: 440 on the left and
// 660 on the right. Swapped channels would exchange the two counts, and a wrong sample rate would
// shift both. The tolerance of 2 covers a cycle cut by an edge of the window.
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
    // Returns the time of the loudest frame of channel 0 within 0.1 s either side of t; of equal
    // peaks the first wins. The clip must reach at least 0.1 s past t, since the indices are not
    // checked.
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
        // The WAV is the reference. Its own peak is checked first, between t and t + 2 ms, so that
        // the MP3 is compared with the click and not with some other loud spot.
        const double inWav = peakNear(*wav.clip, t);
        EXPECT_NEAR(inWav, t + 0.001, 0.001);  // the burst peaks inside its 2 ms
        EXPECT_NEAR(peakNear(*mp3.clip, t), inWav, 0.001) << "click at " << t;
    }
}

// The samples are compared for exact equality, as both entry points must decode alike. The names
// differ on purpose: the memory form keeps the given name as it is, extension included, while the
// file form drops ".mp3".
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
    // Half of the cut clip's frames times two channels, as an index into interleaved samples:
    // 44100 frames give 22050 * 2 = 44100 samples. The part next to the cut is left out of the
    // comparison.
    const std::size_t check = static_cast<std::size_t>(cut.clip->Frames() / 2) * 2;
    // The step is odd, so the checks alternate between left (0, 1994) and right (997, 2991).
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
    // Matched as a substring, so the rest of the message, such as a path, may vary.
    EXPECT_NE(r.error.find(GetParam().words), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Files, Mp3Refused,
                         testing::Values(BadCase{"empty.mp3", "empty"}, BadCase{"text.mp3", "not MP3"},
                                         BadCase{"no-such-file.mp3", "does not exist"},
                                         BadCase{"", "not a file"}));

// Damaged data of every kind ends in a clip or an error, never a crash (the sanitizers watch).
TEST(Mp3Decoder, SurvivesTruncatedAndScrambledData) {
    const std::vector<std::uint8_t> good = ReadBytes(Fixture("stereo44_tagged.mp3"));
    // The fixed seed makes the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    for (std::size_t cut : {1u, 3u, 10u, 100u, 300u, 301u, 1000u, 5000u}) {
        const std::vector<std::uint8_t> head(good.begin(), good.begin() + std::min(cut, good.size()));
        const DecodeResult r = DecodeMp3Memory(head, "cut");
        // True when exactly one of the two holds: a clip without an error text, or an error text
        // without a clip. Success with a message and failure without one both fail here.
        EXPECT_TRUE(r.Ok() != !r.error.empty()) << cut;
    }
    for (int round = 0; round < 20; ++round) {
        // Each round starts again from the good bytes, so damage does not add up. Up to 200 bytes
        // change, fewer when a position is drawn twice or the new byte equals the old one.
        std::vector<std::uint8_t> bad = good;
        for (int k = 0; k < 200; ++k) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
        const DecodeResult r = DecodeMp3Memory(bad, "scrambled");
        if (r.Ok()) {
            // Either outcome is allowed for scrambled data, but a decoded clip must not hold NaN
            // or infinity.
            for (float s : r.clip->samples) ASSERT_TRUE(std::isfinite(s));
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
}

}  // namespace
}  // namespace engine::audio

namespace engine::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The left side is taken by value, appended to and returned, so chains build from left to right in
// file order. Bytes is only an alias of a std::vector, so the operator is found by being in this
// namespace, not through its argument type.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An ID3v2.3 tag of `body` bytes (padding only), as taggers put in front of a file.
Bytes Id3v2Tag(std::size_t body) {
    Bytes tag = Text("ID3");
    // The size is stored as four groups of 7 bits, highest first, and leaves out the 10-byte
    // header: a body of 300 is 2 * 128 + 44, written 0, 0, 2, 44. The body must stay below 2^28
    // bytes to fit.
    tag.insert(
        tag.end(),
        {3, 0, 0, static_cast<std::uint8_t>(body >> 21 & 0x7F), static_cast<std::uint8_t>(body >> 14 & 0x7F),
         static_cast<std::uint8_t>(body >> 7 & 0x7F), static_cast<std::uint8_t>(body & 0x7F)});
    tag.resize(tag.size() + body, 0);
    return tag;
}

// An APEv2 tag with one item of `itemBytes` (say, cover art) and its header and footer.
Bytes ApeTag(std::size_t itemBytes) {
    // Header and footer differ only in their flags. The size field counts the item and one 32-byte
    // block, not both: 65536 bytes of item give 65568.
    auto block = [&](std::uint32_t flags) {
        Bytes b = Text("APETAGEX");
        const auto size = static_cast<std::uint32_t>(itemBytes + 32);
        // Little-endian, lowest byte first: 2000 becomes D0 07 00 00.
        for (std::uint32_t v : {2000u, size, 1u, flags})
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        // Eight reserved bytes complete the block: 8 of signature, 16 of numbers and 8 here make
        // 32.
        b.resize(b.size() + 8, 0);
        return b;
    };
    return block(0xA0000000u) + Bytes(itemBytes, 0x55) + block(0x80000000u);
}

// 3 + 125 bytes make the fixed 128 of an ID3v1 tag, which belongs at the very end of a file.
Bytes Id3v1Tag() { return Text("TAG") + Bytes(125, ' '); }

// The PCM of a fixture, as a WAV file's bytes: what a player gets by converting a song.
Bytes WavOf(const std::string& fixture) {
    const DecodeResult mp3 = DecodeMp3File(Fixture(fixture));
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(mp3.Ok()) << mp3.error;
    const std::string path =
        testing::TempDir() + "/ravlune-wav-of-" + std::to_string(::getpid()) + "-" + fixture + ".wav";
    std::string error;
    EXPECT_TRUE(WriteWavFile(path, *mp3.clip, error)) << error;
    Bytes bytes = ReadBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// Both helpers clamp to the size: Head past the end gives the whole vector, Tail past the end an
// empty one.
Bytes Head(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); }
Bytes Tail(const Bytes& b, std::size_t from) { return Bytes(b.begin() + std::min(from, b.size()), b.end()); }

struct ForeignCase {
    const char* what;
    // A plain function pointer, so the lambdas may capture nothing. It is called inside the test,
    // which keeps fixture reads and decoding out of the registration of the cases at start-up.
    Bytes (*make)();
    const char* words;
};

class NotMp3 : public testing::TestWithParam<ForeignCase> {};

// mpg123 finds what looks like frames in almost any data: before these were refused, a WAV named
// .mp3 "decoded" to a few hundredths of a second (or seconds of noise) and was taken for a song.
TEST_P(NotMp3, IsRefusedAsNotMp3Audio) {
    const Bytes bytes = GetParam().make();
    const DecodeResult r = DecodeMp3Memory(bytes, "x");
    EXPECT_FALSE(r.Ok()) << GetParam().what << " decoded to " << (r.clip ? r.clip->Length() : 0) << " s";
    EXPECT_EQ(r.clip, nullptr);
    EXPECT_NE(r.error.find("not MP3 audio"), std::string::npos) << r.error;
    // The second text tells why the data was refused: the container that was recognised, or "most
    // of its data" where no signature gives it away.
    EXPECT_NE(r.error.find(GetParam().words), std::string::npos) << r.error;
}

// The case of a few frames has 2000 bytes of MP3, about ten frames, before 300000 zeros, so under
// one percent of the data is audio. Tail(..., 44) removes the WAV header and leaves bare samples.
INSTANTIATE_TEST_SUITE_P(
    Data, NotMp3,
    testing::Values(
        ForeignCase{"a WAV named .mp3", [] { return WavOf("mono48.mp3"); }, "WAV"},
        ForeignCase{"a WAV named .mp3", [] { return WavOf("clicks.mp3"); }, "WAV"},
        ForeignCase{"a WAV behind an ID3v2 tag", [] { return Id3v2Tag(300) + WavOf("clicks.mp3"); }, "WAV"},
        ForeignCase{"WAV samples without the header", [] { return Tail(WavOf("clicks.mp3"), 44); },
                    "most of its data"},
        ForeignCase{"a few frames, then other data",
                    [] { return Head(ReadBytes(Fixture("mono48.mp3")), 2000) + Bytes(300000, 0); },
                    "most of its data"},
        // Signatures of other containers, here in front of MPEG frames that would decode.
        ForeignCase{"FLAC", [] { return Text("fLaC") + ReadBytes(Fixture("mono48.mp3")); }, "FLAC"},
        ForeignCase{"Ogg", [] { return Text("OggS") + ReadBytes(Fixture("mono48.mp3")); }, "Ogg"},
        ForeignCase{"MP4",
                    [] {
                        // The signature stands at offset 4, behind a four-byte box size, and not
                        // at the start as with FLAC and Ogg.
                        return Bytes{0, 0, 0, 0x20} + Text("ftypM4A ") + ReadBytes(Fixture("mono48.mp3"));
                    },
                    "MP4"}));

struct RealCase {
    const char* what;
    Bytes (*make)();
    int rate;
    std::int64_t frames;  // exactly; 0: some
};

class StillMp3 : public testing::TestWithParam<RealCase> {};

// The counterpart of NotMp3: tags, a short junk tail or a second stream must neither cause a
// refusal nor change the frame count.
TEST_P(StillMp3, Decodes) {
    const DecodeResult r = DecodeMp3Memory(GetParam().make(), "x");
    ASSERT_TRUE(r.Ok()) << GetParam().what << ": " << r.error;
    EXPECT_EQ(r.clip->sampleRate, GetParam().rate);
    if (GetParam().frames > 0)
        EXPECT_EQ(r.clip->Frames(), GetParam().frames) << GetParam().what;
    else
        EXPECT_GT(r.clip->Frames(), 0) << GetParam().what;
}

// The fixture mono48.mp3 is about 16 KB, so 3000 bytes of junk are a small share, while the tags
// outweigh the audio and must not count against it. 1000 bytes hold five whole frames of 192 and
// part of a sixth, hence no exact count there.
INSTANTIATE_TEST_SUITE_P(
    Files, StillMp3,
    testing::Values(
        RealCase{"variable bit rate with a Xing header", [] { return ReadBytes(Fixture("vbr44.mp3")); },
                 44100, 66150},
        RealCase{"a 256 KB ID3v2 tag (cover art)",
                 [] { return Id3v2Tag(256 * 1024) + ReadBytes(Fixture("mono48.mp3")); }, 48000, 96000},
        RealCase{"APEv2 tag with 64 KB of cover art and an ID3v1 tag at the end",
                 [] { return ReadBytes(Fixture("mono48.mp3")) + ApeTag(64 * 1024) + Id3v1Tag(); }, 48000,
                 96000},
        RealCase{"a little junk at the end", [] { return ReadBytes(Fixture("mono48.mp3")) + Bytes(3000, 0); },
                 48000, 96000},
        RealCase{"only the first frames", [] { return Head(ReadBytes(Fixture("mono48.mp3")), 1000); }, 48000,
                 0},
        RealCase{"a second stream of another format behind the first (kept: the first)",
                 [] { return ReadBytes(Fixture("stereo44_tagged.mp3")) + ReadBytes(Fixture("mono48.mp3")); },
                 44100, 88200}));

// More than 30 minutes of frames (the mono fixture's frames over and over, 15 MB) is refused from
// the frame count, before it is decoded.
TEST(Mp3Decoder, RefusesAStreamLongerThanTheLimit) {
    const Bytes one = ReadBytes(Fixture("mono48.mp3"));
    constexpr std::size_t kFrameBytes = 192;  // 64 kbit/s at 48 kHz, 24 ms a frame
    // Copies can be joined only if the fixture is whole frames with no tag around them. A fixture
    // encoded anew at another bit rate has to stop here.
    ASSERT_EQ(one.size() % kFrameBytes, 0u);
    const Bytes frames = Tail(one, kFrameBytes);  // without the Info frame
    Bytes stream = Head(one, kFrameBytes);
    // One minute over the limit: 1860 s / 0.024 s is about 77500 frames, times 192 is about 14.9
    // MB. The loop below may overshoot by less than one copy, which the reserve allows for.
    const auto wanted = static_cast<std::size_t>((kMaxDecodeSeconds + 60) / 0.024) * kFrameBytes;
    stream.reserve(wanted + frames.size());
    while (stream.size() < wanted) stream.insert(stream.end(), frames.begin(), frames.end());
    const DecodeResult r = DecodeMp3Memory(stream, "long");
    EXPECT_FALSE(r.Ok());
    // Compared in full, so a change of the wording or of the limit has to be made here too.
    EXPECT_EQ(r.error, "The audio is longer than 30 minutes and is not loaded.");
}

class Mp3As16Bit : public testing::TestWithParam<const char*> {};

// The 16-bit form holds the same audio as the float one: every frame, gapless, to within rounding.
TEST_P(Mp3As16Bit, MatchesTheFloatDecode) {
    const DecodeResult f = DecodeMp3File(Fixture(GetParam()));
    const DecodeResult i = DecodeMp3File(Fixture(GetParam()), SampleFormat::Int16);
    ASSERT_TRUE(f.Ok() && i.Ok()) << f.error << i.error;
    EXPECT_EQ(i.clip->Format(), SampleFormat::Int16);
    // The 16-bit clip leaves the float vector empty, so its samples are read through Sample().
    EXPECT_TRUE(i.clip->samples.empty());
    EXPECT_EQ(i.clip->Frames(), f.clip->Frames());
    EXPECT_EQ(i.clip->channels, f.clip->channels);
    EXPECT_EQ(i.clip->sampleRate, f.clip->sampleRate);
    EXPECT_EQ(i.clip->name, f.clip->name);
    // The index runs over interleaved samples. The float decode may go beyond 1, which 16 bits
    // cannot hold, so it is clamped first. The tolerance is one and a half 16-bit steps: rounding
    // takes up to half a step, and full scale loses one, as the largest value is 32767.
    for (std::size_t k = 0; k < f.clip->samples.size(); ++k)
        ASSERT_NEAR(i.clip->Sample(k), std::clamp(f.clip->samples[k], -1.0f, 1.0f), 1.5f / 32768) << k;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3As16Bit,
                         testing::Values("stereo44_tagged.mp3", "mono48.mp3", "clicks.mp3", "vbr44.mp3",
                                         "cut_in_middle.mp3"));

// Gives each test a folder of its own, named after process and test. TearDown runs after a failed
// ASSERT as well, so the FIFO and the oversized file do not stay behind.
class FileChecks : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("ravlune-mp3-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// A FIFO would block a plain open for ever; a file over the limit is not read at all.
TEST_F(FileChecks, RefusesWhatIsNotARegularFileOfBoundedSize) {
    // Nobody opens the FIFO for writing, so a decoder that opened it before checking its type
    // would hang the test and not fail it.
    const std::string fifo = (dir_ / "pipe.mp3").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(DecodeMp3File(fifo).error.find("is not a file"), std::string::npos);

    const std::string big = (dir_ / "big.mp3").string();
    std::filesystem::copy_file(Fixture("mono48.mp3"), big);
    // One byte over is the smallest size that must be refused. The file still begins with real MP3
    // frames, so its content gives no other reason at the start.
    std::filesystem::resize_file(big, kMaxAudioFileBytes + 1);  // sparse: takes no disk
    const DecodeResult r = DecodeMp3File(big);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace engine::audio
