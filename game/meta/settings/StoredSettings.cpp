/*
 * Copies the game state's settings into the store and flushes it, and applies a chosen quality to
 * platform and state.
 */
#include "meta/settings/StoredSettings.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"

namespace Ravlune::Settings {

void SaveGameSettings(const GameState& state) {
    engine::Settings::SetInt("Sound", state.SoundOn ? 1 : 0);
    engine::Settings::SetInt("Vibration", state.VibrationOn ? 1 : 0);
    // Stored by name because GameManager reads it back through QualityFromName.
    engine::Settings::SetString("Quality", std::string(Ravlune::Utils::QualityName(state.Quality)));
    // A failed flush is only logged; the caller is not told.
    if (!engine::Settings::Save()) engine::log::Warning("The settings could not be saved");
}

void ApplyQuality(GameState& state, Ravlune::Utils::Quality quality) {
    using Ravlune::Utils::Quality;
    if (quality == Quality::Medium || quality == Quality::High)
        engine::Platform::SetQualityLevel(2, true);
    else if (quality == Quality::Low)
        engine::Platform::SetQualityLevel(0, false);
    // Kept in the state only: storing it takes a later SaveGameSettings.
    state.Quality = quality;
}

}  // namespace Ravlune::Settings
