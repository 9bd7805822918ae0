/*
 * Reads a clip field from JSON by passing its string to LoadClipResource; v is assigned only on
 * null or success, so a failure leaves it unchanged.
 */
#include "songs/ClipField.h"

#include "songs/ClipResources.h"

namespace engine {
bool FieldIO<audio::ClipPtr>::Load(const Json& j, audio::ClipPtr& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected the name of an audio resource, or null");
    audio::DecodeResult r = LoadClipResource(j.get<std::string>());
    if (!r.Ok()) return ctx.Fail(r.error);
    v = r.clip;
    return true;
}
}  // namespace engine
