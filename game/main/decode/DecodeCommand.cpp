/*
 * Decodes an MP3, times that, and prints the clip's properties, then writes a WAV if a path was
 * given. The report is printed before the WAV is attempted, so exit code 2 still comes with a full
 * report.
 */
#include "DecodeCommand.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/WavFile.h"

namespace {

// Formats into a string so that the caller's stream keeps its own precision settings;
// Fixed(3.14159, 3) gives "3.142".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

int RunDecodeCommand(const std::string& file, const std::string& wavOut, std::ostream& out,
                     std::ostream& err) {
    const auto start = std::chrono::steady_clock::now();
    const engine::audio::DecodeResult result = engine::audio::DecodeMp3File(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.Ok()) {
        err << "decode: " << result.error << "\n";
        return 1;
    }
    const engine::audio::AudioClip& clip = *result.clip;
    out << "rate: " << clip.sampleRate << " Hz\n";
    out << "channels: " << clip.channels << "\n";
    out << "length: " << Fixed(clip.Length(), 3) << " s\n";
    out << "decode time: " << Fixed(seconds * 1000.0, 1) << " ms";
    // The check avoids dividing by zero when the clock shows no elapsed time. A 180 s clip decoded
    // in 0.5 s prints "(360x real time)".
    if (seconds > 0) out << " (" << Fixed(clip.Length() / seconds, 0) << "x real time)";
    out << "\n";
    if (!wavOut.empty()) {
        std::string error;
        if (!engine::audio::WriteWavFile(wavOut, clip, error)) {
            err << "decode: " << error << "\n";
            return 2;
        }
        out << "wav: " << wavOut << "\n";
    }
    return 0;
}

int RunDecodeCommand(const std::string& file, const std::string& wavOut) {
    return RunDecodeCommand(file, wavOut, std::cout, std::cerr);
}
