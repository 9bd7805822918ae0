// The analysis of audio handed over piece by piece (a decoder's output as it comes) against the
// analysis of the whole clip: the same onsets, strengths and tempo.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ChartCommands.h"
#include "Signals.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/Mp3Stream.h"

namespace aa = sdk::audioanalysis;
using analysistest::Clicks;
using analysistest::kRate;

namespace {

std::string Fixture(const std::string& name) { return std::string(RAVLUNE_TEST_FIXTURES) + "/" + name; }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectSameResult(const aa::AnalysisResult& got, const aa::AnalysisResult& expected,
                      const std::string& what) {
    ASSERT_TRUE(got.error.empty()) << what << ": " << got.error;
    ASSERT_EQ(got.onsets.size(), expected.onsets.size()) << what;
    for (std::size_t i = 0; i < got.onsets.size(); ++i) {
        EXPECT_EQ(got.onsets[i].timestamp, expected.onsets[i].timestamp) << what << " " << i;
        EXPECT_EQ(got.onsets[i].strength, expected.onsets[i].strength) << what << " " << i;
    }
    EXPECT_EQ(got.tempo, expected.tempo) << what;
    EXPECT_EQ(got.tempoConfidence, expected.tempoConfidence) << what;
}

// `audio` handed over in pieces of the given sizes (in frames), the last size repeated.
aa::PcmPieces InPieces(const std::vector<float>& audio, int channels, std::vector<std::size_t> sizes) {
    return [&audio, channels, sizes, at = std::size_t{0}, next = std::size_t{0}]() mutable {
        const auto c = static_cast<std::size_t>(channels);
        const std::size_t frames = std::min(sizes[std::min(next++, sizes.size() - 1)], audio.size() / c - at);
        const std::span<const float> piece(audio.data() + at * c, frames * c);
        at += frames;
        return piece;
    };
}

// Runs `work` with this thread (and the threads it starts) allowed one core only.
template <typename Work>
void OnOneCore(Work&& work) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    work();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace

TEST(StreamAnalysis, PiecesOfAnySizeFindWhatTheWholeClipFinds) {
    // Different clicks left and right, so the mix-down matters; pieces that end inside a hop, a
    // frame at a time, and longer than the slices the mix-down works in.
    std::vector<double> left, right;
    for (double t = 0.1; t < 24.0; t += 0.173) left.push_back(t);
    for (double t = 0.13; t < 24.0; t += 0.41) right.push_back(t);
    const std::vector<float> l = Clicks(left, 25.0), r = Clicks(right, 25.0, 0.4f);
    std::vector<float> stereo(l.size() * 2);
    for (std::size_t i = 0; i < l.size(); ++i) {
        stereo[2 * i] = l[i];
        stereo[2 * i + 1] = r[i];
    }
    aa::AnalysisSettings one;
    one.threads = 1;
    const auto whole = aa::AnalyzeInterleaved(stereo, 2, kRate, one, true);
    ASSERT_GT(whole.onsets.size(), 100u);
    ASSERT_GT(whole.tempo, 0.0);
    const std::vector<std::vector<std::size_t>> cuts = {{1152}, {1, 255, 257, 1}, {100000}, {7, 40000, 3}};
    for (const auto& sizes : cuts) {
        const auto streamed = aa::AnalyzeStream(InPieces(stereo, 2, sizes), 2, kRate, one, true);
        ExpectSameResult(streamed, whole, "pieces of " + std::to_string(sizes.front()));
    }
    // An aubio method reads the tempo from a band flux of its own, fed the same way.
    aa::AnalysisSettings hfc = one;
    hfc.method = "hfc";
    ExpectSameResult(aa::AnalyzeStream(InPieces(stereo, 2, {1, 999}), 2, kRate, hfc, true),
                     aa::AnalyzeInterleaved(stereo, 2, kRate, hfc, true), "hfc");
}

TEST(StreamAnalysis, DecoderPiecesFindWhatTheDecodedClipFinds) {
    for (const std::string name : {"percussive-clean.mp3", "plucked-noisy.mp3"}) {
        const std::vector<std::uint8_t> bytes = ReadBytes(Fixture(name));
        const auto decoded = engine::audio::DecodeMp3Memory(bytes, name);
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        aa::AnalysisSettings settings;
        const auto whole = aa::AnalyzeInterleaved(decoded.clip->samples, decoded.clip->channels,
                                                  decoded.clip->sampleRate, settings, true);
        std::string error;
        const auto stream =
            engine::audio::Mp3Stream::Open(bytes, engine::audio::SampleFormat::Float32, error);
        ASSERT_TRUE(stream) << error;
        const auto streamed = aa::AnalyzeStream([&] { return stream->NextFloat(); }, stream->Channels(),
                                                stream->SampleRate(), settings, true);
        EXPECT_EQ(stream->Verdict(), "");
        EXPECT_EQ(stream->Frames(), decoded.clip->Frames());
        ExpectSameResult(streamed, whole, name);
    }
}

TEST(StreamAnalysis, CommandOnOneCorePrintsWhatItPrintsOnAll) {
    const std::string song = Fixture("percussive-clean.mp3");
    std::ostringstream all, err;
    ASSERT_EQ(RunAnalyzeCommand(song, true, all, err), 0) << err.str();
    OnOneCore([&] {
        ASSERT_EQ(aa::AnalysisThreads({}), 1u);
        std::ostringstream one;
        ASSERT_EQ(RunAnalyzeCommand(song, true, one, err), 0) << err.str();
        EXPECT_EQ(one.str(), all.str());
        // A few frames, then other data: refused as on all cores, though the stream finds out
        // only once it has read on.
        std::vector<std::uint8_t> junk = ReadBytes(song);
        junk.resize(2000);
        junk.resize(300000, 0);
        const std::string path =
            testing::TempDir() + "stream-analysis-junk-" + std::to_string(::getpid()) + ".mp3";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
        std::ostringstream none, why;
        EXPECT_EQ(RunAnalyzeCommand(path, true, none, why), 1);
        std::remove(path.c_str());
        EXPECT_NE(why.str().find("most of its data is not MPEG audio frames"), std::string::npos)
            << why.str();
        EXPECT_TRUE(none.str().empty());
    });
}
