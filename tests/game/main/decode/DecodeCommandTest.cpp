/*
 * Runs RunDecodeCommand on audio fixtures and checks its return code, its text and the WAV it
 * leaves. Success is 0 with the format on the first stream. Failures give 1 for input that is not
 * MP3 and 2 for an output path in a missing folder, with a message on the second stream.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DecodeCommand.h"
#include "engine/audio/WavFile.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(AUDIO_FIXTURES) + "/" + name; }

TEST(DecodeCommand, PrintsTheFormatAndWritesTheWav) {
    const auto wav = std::filesystem::temp_directory_path() / "ravlune-decode-command-test.wav";
    // A file left by an earlier run would let the load below pass on old data.
    std::filesystem::remove(wav);
    std::ostringstream out, err;
    EXPECT_EQ(RunDecodeCommand(Fixture("stereo44_tagged.mp3"), wav.string(), out, err), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("rate: 44100 Hz\n"), std::string::npos) << text;
    EXPECT_NE(text.find("channels: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("length: 2.000 s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("decode time: "), std::string::npos) << text;
    EXPECT_TRUE(err.str().empty());
    const auto back = engine::audio::LoadWavFile(wav.string());
    ASSERT_TRUE(back.Ok()) << back.error;
    // Frames are counted per channel: 2.000 s at 44100 Hz is 88200, not doubled for stereo.
    EXPECT_EQ(back.clip->Frames(), 88200);
    EXPECT_EQ(back.clip->channels, 2);
    std::filesystem::remove(wav);
}

TEST(DecodeCommand, ReportsWhatCannotBeDecodedOrWritten) {
    std::ostringstream out, err;
    EXPECT_EQ(RunDecodeCommand(Fixture("text.mp3"), "", out, err), 1);
    EXPECT_NE(err.str().find("not MP3"), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
    std::ostringstream out2, err2;
    EXPECT_EQ(RunDecodeCommand(Fixture("mono48.mp3"), "/nonexistent-folder/x.wav", out2, err2), 2);
    EXPECT_FALSE(err2.str().empty());
}

}  // namespace
