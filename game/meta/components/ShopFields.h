#pragma once
// Shop items as scene data: a Skin is written as {"ID": ..., "Name": ..., "Avatar": ..., "Cost": ...,
// "Status": "LockedByGems", "Template": ...}; lock states by name or number.
#include "engine/core/Fields.h"
#include "meta/shop/Skin.h"
#include "meta/shop/SongStates.h"

namespace engine {
template <>
struct EnumNames<SongStates> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

template <>
struct FieldIO<Skin> {
    static bool Load(const Json& j, Skin& v, LoadContext& ctx);
    static void Copy(const Skin& s, Skin& d, const CopyContext&) { d = s; }
};
}  // namespace engine
