#pragma once
// Audio clips as fields of scene data: the clip resource's name ("Audio/Sfx/fx-tap") or null.
// The clip is decoded when the scene loads; a name that is no audio resource fails the load.
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace engine {
template <>
struct FieldIO<audio::ClipPtr> {
    static bool Load(const Json& j, audio::ClipPtr& v, LoadContext& ctx);
    static void Copy(const audio::ClipPtr& s, audio::ClipPtr& d, const CopyContext&) { d = s; }
};
}  // namespace engine
