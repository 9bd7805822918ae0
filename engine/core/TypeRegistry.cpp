/*
 * Maps type names to their descriptions, in a table built on first use so that registration also
 * works during static initialisation.
 */
#include <map>

#include "engine/core/TypeInfo.h"

namespace engine {

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, const TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

// Stores the pointer, not a copy; a later type of the same name replaces the earlier one.
void TypeRegistry::Register(const TypeInfo* info) { Types()[info->name] = info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : Types()) out.push_back(t);
    return out;
}

}  // namespace engine
