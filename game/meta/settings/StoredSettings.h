#pragma once
// Writing the game state's settings to the stored-settings store: "Sound" and "Vibration" (1 or 0)
// and "Quality" (its name), then a flush, which also stores the comfort settings already set in
// the store; and choosing the quality. The root's GameManager and the settings screen save through it.
#include "core/GameState.h"

namespace Ravlune::Settings {

void SaveGameSettings(const GameState& state);
// Selects the platform's rendering preset for `quality` (0 for Low, 2 for Medium and High; other
// values leave it) and keeps the value in the state.
void ApplyQuality(GameState& state, Ravlune::Utils::Quality quality);

}  // namespace Ravlune::Settings
