#pragma once
// The `decode` subcommand: decodes an MP3 exactly as the game does (gapless) and prints its sample
// rate, channel count, length and how long decoding took; with `wavOut` it also writes the PCM as a
// 16-bit WAV file, to listen to or to compare with the source.
#include <iosfwd>
#include <string>

// Returns 0 on success, 1 when the file cannot be decoded, 2 when the WAV cannot be written.
int RunDecodeCommand(const std::string& file, const std::string& wavOut);
// The same, printing to the given streams.
int RunDecodeCommand(const std::string& file, const std::string& wavOut, std::ostream& out,
                     std::ostream& err);
