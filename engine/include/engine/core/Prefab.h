#pragma once
// Prefab: a reference to an object to copy with Instantiate — a template resource
// ({"template": "Prefabs/SafeLine"} in a scene file) or an object of the same file ({"ref": "Path"}).
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {

struct Prefab {
    Ref<GameObject> root;
    std::string resourcePath;  // set for template resources, for messages
    GameObject* Get() const { return root.Get(); }
    explicit operator bool() const { return root.Get() != nullptr; }
};

template <>
struct FieldIO<Prefab> {
    static bool Load(const Json& j, Prefab& v, LoadContext& ctx);
    static void Copy(const Prefab& s, Prefab& d, const CopyContext& ctx) {
        d.resourcePath = s.resourcePath;
        d.root = Ref<GameObject>::FromHandle(ctx.MapObject(s.root.handle()));
    }
};

}  // namespace engine
