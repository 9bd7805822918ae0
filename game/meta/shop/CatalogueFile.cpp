/*
 * Parses the catalogue's JSON strictly and hands it to the shop all or nothing. Each list is read
 * item by item into a local vector, and both vectors move into the shop only once everything has
 * passed. The first problem stops the reading, and its message grows on the way out: the item
 * reader says what is wrong, the list reader adds the list and position, and the loader adds the
 * resource name.
 */
#include "meta/shop/CatalogueFile.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Resources.h"

namespace {

using Json = nlohmann::json;

// Accepts the exact name or the enum's number, so "LockedByGems" and 1 mean the same; anything
// else, such as 3, returns false and leaves `out` alone.
bool StatusFrom(const Json& j, SongStates& out) {
    static const std::pair<const char*, SongStates> names[] = {{"LockedByAds", SongStates::LockedByAds},
                                                               {"LockedByGems", SongStates::LockedByGems},
                                                               {"Unlocked", SongStates::Unlocked},
                                                               {"Hidden", SongStates::Hidden}};
    for (const auto& [name, value] : names) {
        if ((j.is_string() && j.get<std::string>() == name) ||
            (j.is_number_integer() && j.get<long long>() == static_cast<long long>(value))) {
            out = value;
            return true;
        }
    }
    return false;
}

bool ReadItem(const Json& j, Skin& item, std::string& why) {
    if (!j.is_object()) {
        why = "is not an object";
        return false;
    }
    // Unknown members are refused, so a misspelt optional one such as "Costs" is reported instead
    // of silently leaving the default.
    static const std::set<std::string> known = {"ID", "Name", "Avatar", "Cost", "Status", "Template"};
    for (const auto& [key, value] : j.items()) {
        if (!known.contains(key)) {
            why = "has an unknown member '" + key + "'";
            return false;
        }
    }
    // Copies one text member into its field. A missing optional member succeeds and leaves the
    // field as it was; a wrong type fails even when the member is optional.
    auto text = [&](const char* key, std::string& field, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) why = std::string("has no ") + key;
            return !required;
        }
        if (!it->is_string()) {
            why = std::string("'") + key + "' is not text";
            return false;
        }
        field = it->get<std::string>();
        return true;
    };
    if (!text("ID", item.ID, true) || !text("Name", item.Name, true) || !text("Avatar", item.Avatar, false) ||
        !text("Template", item.Template, true))
        return false;
    if (item.ID.empty()) {
        why = "has an empty ID";
        return false;
    }
    if (auto it = j.find("Cost"); it != j.end()) {
        // The range is checked before narrowing to 32 bits, so 2147483647 is the highest cost;
        // 200.0 is refused because JSON reads it as a floating-point number.
        if (!it->is_number_integer() || it->get<long long>() < 0 ||
            it->get<long long>() > std::numeric_limits<std::int32_t>::max()) {
            why = "'Cost' is not a whole number of gems from 0";
            return false;
        }
        item.Cost = static_cast<std::int32_t>(it->get<long long>());
    }
    // Without a Status the item keeps the record's default, Unlocked.
    if (auto it = j.find("Status"); it != j.end() && !StatusFrom(*it, item.Status)) {
        why = "'Status' is not LockedByAds, LockedByGems, Unlocked or Hidden";
        return false;
    }
    return true;
}

bool ReadList(const Json& root, const char* key, std::vector<Skin>& out, std::set<std::string>& ids,
              std::string& why) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        why = std::string("'") + key + "' is not a list";
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        Skin item;
        std::string itemWhy;
        if (!ReadItem((*it)[i], item, itemWhy)) {
            // Positions count from 0, as in "skins[2] has no Name".
            why = std::string(key) + "[" + std::to_string(i) + "] " + itemWhy;
            return false;
        }
        // One ID table holds skins and themes alike: a repeat would hide an item from the shop.
        if (!ids.insert(item.ID).second) {
            why = std::string(key) + "[" + std::to_string(i) + "] repeats the ID " + item.ID;
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

}  // namespace

bool ReadCatalogue(std::string_view json, ShopManager& shop, std::string* error) {
    std::string why;
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // tested below.
    Json root = Json::parse(json, nullptr, false);
    std::vector<Skin> skins, themes;
    // Shared by both ReadList calls, so a theme that repeats a skin's ID is caught as well.
    std::set<std::string> ids;
    if (root.is_discarded() || !root.is_object())
        why = "not a JSON object";
    else if (ReadList(root, "skins", skins, ids, why) && ReadList(root, "themes", themes, ids, why)) {
        // Replacing the lists invalidates pointers to their old items, so the ID table has to be
        // built by Awake after this.
        shop.skins = std::move(skins);
        shop.themes = std::move(themes);
        return true;
    }
    if (error) *error = why;
    return false;
}

bool LoadShippedCatalogue(ShopManager& shop, std::string* error) {
    const std::string name(CATALOGUE_RESOURCE);
    std::optional<std::string> text = engine::Resources::LoadText(name);
    std::string why;
    if (!text)
        why = "no such resource";
    else if (ReadCatalogue(*text, shop, &why))
        return true;
    if (error) *error = name + ": " + why;
    return false;
}
