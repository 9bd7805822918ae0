/*
 * Reads and writes the comfort settings straight through the settings store, keeping no copy here.
 */
#include "meta/settings/PlayerComfort.h"

#include <algorithm>

#include "engine/core/Settings.h"

namespace Ravlune::Comfort {

int AudioOffsetMs() {
    // Clamped on reading too, since the store may hold any number: 900 reads as 500.
    return std::clamp(engine::Settings::GetInt(kAudioOffsetKey, 0), kMinAudioOffsetMs, kMaxAudioOffsetMs);
}

void SetAudioOffsetMs(int ms) {
    engine::Settings::SetInt(kAudioOffsetKey, std::clamp(ms, kMinAudioOffsetMs, kMaxAudioOffsetMs));
}

double AudioOffsetSeconds() { return AudioOffsetMs() / 1000.0; }

// Only a stored 1 turns it on.
bool ReduceFlashing() { return engine::Settings::GetInt(kReduceFlashingKey, 0) == 1; }

void SetReduceFlashing(bool on) { engine::Settings::SetInt(kReduceFlashingKey, on ? 1 : 0); }

}  // namespace Ravlune::Comfort
