#pragma once
// The player's comfort settings beside sound, vibration and quality: the audio offset that shifts
// the beat clock (for slow outputs such as wireless headphones) and the reduced-flashing mode.
// They live in the stored-settings store and are read where they are used, so a change on the
// settings screen takes effect at once, without a restart; saving flushes the store.
#include <string>

namespace Ravlune::Comfort {

inline constexpr const char* kAudioOffsetKey = "AudioOffsetMs";
inline constexpr const char* kReduceFlashingKey = "ReduceFlashing";
// The offsets a player can set or calibrate, in milliseconds; a stored value outside is clamped.
inline constexpr int kMinAudioOffsetMs = -300;
inline constexpr int kMaxAudioOffsetMs = 500;

// How late the player hears the music, in milliseconds of real time (positive: the sound is late).
int AudioOffsetMs();
void SetAudioOffsetMs(int ms);
// The same in seconds, for clocks.
double AudioOffsetSeconds();

bool ReduceFlashing();
void SetReduceFlashing(bool on);

}  // namespace Ravlune::Comfort
