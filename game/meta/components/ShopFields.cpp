/*
 * Ties the shop's plain types to scene loading. Lock states get a table of names and numbers, and
 * a Skin is read by passing one shared field list, built on the first load, to the engine's
 * declared-field loader.
 */
#include "meta/components/ShopFields.h"

#include <array>

namespace engine {

std::span<const std::pair<std::string_view, int>> EnumNames<SongStates>::Get() {
    // Hidden is 100, so a state's number is not its position in this table.
    static constexpr std::array<std::pair<std::string_view, int>, 4> names{{
        {"LockedByAds", 0},
        {"LockedByGems", 1},
        {"Unlocked", 2},
        {"Hidden", 100},
    }};
    return names;
}

bool FieldIO<Skin>::Load(const Json& j, Skin& v, LoadContext& ctx) {
    static const FieldList<Skin> fields = [] {
        FieldList<Skin> f;
        f.Add("ID", &Skin::ID)
            .Add("Name", &Skin::Name)
            .Add("Avatar", &Skin::Avatar)
            .Add("Cost", &Skin::Cost)
            .Add("Status", &Skin::Status)
            .Add("Template", &Skin::Template);
        return f;
    }();
    return LoadDeclaredFields(fields, v, j, ctx);
}

}  // namespace engine
