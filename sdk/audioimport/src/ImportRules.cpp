/*
 * Judges a clip by its sample rate alone (44100 passes, 44099 does not) and takes its title from
 * the path.
 */
#include "audioimport/ImportRules.h"

#include <filesystem>

namespace sdk::audioimport {

std::string CheckSampleRate(const engine::audio::AudioClip& clip) {
    return clip.sampleRate < kMinimumSampleRate ? kUnsupportedSampleRateMessage : std::string();
}

// Only the last extension goes: "/music/a.b.mp3" gives "a.b".
std::string ClipNameForPath(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace sdk::audioimport
