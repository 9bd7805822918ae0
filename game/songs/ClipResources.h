#pragma once
// Audio clips among the game's resources ("Audio/Sfx/fx-tap", "Audio/Songs/firstlight"), decoded
// once and shared while anything holds them. Main thread only.
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"

// The file a clip resource stands for (.wav, then .mp3), or empty when there is none.
std::string ResolveClipResource(std::string_view name);
// Decodes the clip resource `name`; a clip still in use from an earlier load is handed out again.
engine::audio::DecodeResult LoadClipResource(std::string_view name);
