#pragma once
// The catalogue of everything the shop offers. `skins` and `themes` are authored data, set
// before Awake and not resized afterwards (the ID table points into them). What the player
// owns lives in the profile; MarkOwnedItems copies that into the items' statuses.
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "meta/shop/IDTypes.h"
#include "meta/shop/Skin.h"

class ShopManager {
public:
    explicit ShopManager(std::shared_ptr<spdlog::logger> log = spdlog::default_logger());

    std::vector<Skin> skins;
    std::vector<Skin> themes;

    // Builds the ID table from `skins`, then `themes`. A repeated ID keeps its first item.
    void Awake();
    // At the end of the first frame, once the profile has loaded: every owned ID the
    // catalogue holds becomes Unlocked; unknown IDs are skipped.
    void MarkOwnedItems(const std::vector<std::string>& ownedIds);

    // The item with that ID, skin or theme alike, or nullptr.
    Skin* GetSkinByID(const std::string& id);
    Skin* GetThemeByID(const std::string& id);
    const Skin* GetSkinByID(const std::string& id) const;
    const Skin* GetThemeByID(const std::string& id) const;
    // Position from 0 of the first item with that ID in `skins` / `themes`, or -1.
    int GetSkinIndex(const std::string& id) const;
    int GetThemeIndex(const std::string& id) const;
    // The IDs of `skins` or `themes` in catalogue order; any other value gives none.
    std::vector<std::string> GetAllIDs(IDTypes idType) const;

private:
    const Skin* Find(const std::string& id) const;

    std::unordered_map<std::string, Skin*> skinDatabase;
    std::shared_ptr<spdlog::logger> log_;
};
