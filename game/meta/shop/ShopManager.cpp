/*
 * Answers lookups by ID over the two catalogue lists. Awake fills a table of pointers into the
 * vectors, and marking owned items goes through that table, so it must come after Awake. The index
 * and ID-list queries scan the vectors themselves.
 */
#include "meta/shop/ShopManager.h"

#include <algorithm>

ShopManager::ShopManager(std::shared_ptr<spdlog::logger> log) : log_(std::move(log)) {}

void ShopManager::Awake() {
    skinDatabase.clear();
    for (auto* list : {&skins, &themes}) {
        for (Skin& item : *list) {
            // emplace leaves an existing entry in place. Skins go first, so a theme repeating a
            // skin's ID cannot be found by ID, though it stays in `themes`.
            if (!skinDatabase.emplace(item.ID, &item).second)
                log_->error("[shop manager] Duplicate item ID " + item.ID + " ignored");
        }
    }
}

void ShopManager::MarkOwnedItems(const std::vector<std::string>& ownedIds) {
    for (const auto& id : ownedIds) {
        // Statuses only change towards Unlocked here; an ID missing from the list does not lock
        // its item again.
        if (Skin* item = GetSkinByID(id)) item->Status = SongStates::Unlocked;
    }
}

const Skin* ShopManager::Find(const std::string& id) const {
    auto it = skinDatabase.find(id);
    return it == skinDatabase.end() ? nullptr : it->second;
}

// The cast is sound because the table stores pointers to non-const items.
Skin* ShopManager::GetSkinByID(const std::string& id) { return const_cast<Skin*>(Find(id)); }
Skin* ShopManager::GetThemeByID(const std::string& id) { return const_cast<Skin*>(Find(id)); }
const Skin* ShopManager::GetSkinByID(const std::string& id) const { return Find(id); }
const Skin* ShopManager::GetThemeByID(const std::string& id) const { return Find(id); }

// Searches one list only, so a theme's ID gives -1 among the skins unless a skin shares it.
static int IndexOf(const std::vector<Skin>& list, const std::string& id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Skin& s) { return s.ID == id; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int ShopManager::GetSkinIndex(const std::string& id) const { return IndexOf(skins, id); }
int ShopManager::GetThemeIndex(const std::string& id) const { return IndexOf(themes, id); }

std::vector<std::string> ShopManager::GetAllIDs(IDTypes idType) const {
    const std::vector<Skin>* list = idType == IDTypes::Skin    ? &skins
                                    : idType == IDTypes::Theme ? &themes
                                                               : nullptr;
    std::vector<std::string> ids;
    if (!list) return ids;
    ids.reserve(list->size());
    for (const Skin& s : *list) ids.push_back(s.ID);
    return ids;
}
