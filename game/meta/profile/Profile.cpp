#include "meta/profile/Profile.h"

#include <algorithm>
#include <unordered_set>

#include "meta/profile/ProfileCodec.h"
#include "meta/shop/ShopDefaults.h"
#include "meta/shop/ShopManager.h"

bool SongFileExists(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

Profile::Profile(ProfileContext context)
    : context_(std::move(context)),
      file_(std::filesystem::path(context_.dataFolder.string() + SAVE_FILE_NAME), context_.log) {
    CurrentBGM = context_.defaultMenuSongId;
}

ProfileStorage Profile::Encode() const {
    ProfileStorage s;
    s.ID = ID;
    s.IsFirstTime = IsFirstTime;
    s.AdvancedModeUnlocked = AdvancedModeUnlocked;
    s.CurrentBGM = CurrentBGM;
    s.Gem = Gem;
    s.UnlockedSongIDs = UnlockedSongIDs;
    s.FavoriteSongIDs = FavoriteSongIDs;
    s.Stars = Stars;
    s.ShopStorage->CurrentSkin = ShopStorage.CurrentSkin;
    s.ShopStorage->CurrentTheme = ShopStorage.CurrentTheme;
    s.ShopStorage->UnlockedSkinIDs = ShopStorage.UnlockedSkinIDs;
    s.LocalSongPaths = LocalSongPaths;
    s.HighScore = HighScore;
    s.UserProgression = UserProgression;
    return s;
}

std::optional<ProfileStorage> Profile::Decode() {
    std::optional<ProfileStorage> stored;
    lastSource_ =
        file_.Read([&stored](std::span<const std::uint8_t> bytes) { stored = DecodeProfileStorage(bytes); });
    if (lastSource_ == SaveFile::Source::None) stored.reset();
    return stored;
}

void Profile::Save() {
    std::vector<std::uint8_t> bytes = EncodeProfileStorage(Encode());
    file_.Write(bytes);
}

void Profile::SaveWhileLoading() {
    try {
        Save();
    } catch (const std::exception& e) {
        context_.log->error(std::string("[profile] Could not write the save file: ") + e.what());
    }
}

void Profile::SetDefault() {
    ID = "local";
    AdvancedModeUnlocked = false;
    IsFirstTime = !context_.forCreativeTeam();
    CurrentBGM = context_.defaultMenuSongId;
    Gem = 0;
    UnlockedSongIDs.clear();
    Stars.clear();
    LocalSongPaths.clear();
    HighScore.clear();
    UserProgression = 0;
}

void Profile::DefaultShopStorage() {
    ShopStorage.ID = ID;
    ShopStorage.CurrentSkin = std::string(DEFAULT_SKIN_ID);
    ShopStorage.UnlockedSkinIDs = {std::string(DEFAULT_SKIN_ID), std::string(DEFAULT_THEME_ID)};
    ShopStorage.CurrentTheme = std::string(DEFAULT_THEME_ID);
}

void Profile::Load() {
    saveAfterLoad_ = false;
    std::optional<ProfileStorage> stored = Decode();
    if (!stored) {
        SetDefault();
        DefaultShopStorage();
        SaveWhileLoading();
        return;
    }
    const ProfileStorage& s = *stored;
    ID = s.ID;
    IsFirstTime = context_.forCreativeTeam() ? false : s.IsFirstTime;
    AdvancedModeUnlocked = s.AdvancedModeUnlocked;
    // A record without a menu song would leave the menus silent; the first-start song plays instead.
    CurrentBGM = s.CurrentBGM.empty() ? context_.defaultMenuSongId : s.CurrentBGM;
    Gem = s.Gem;
    UnlockedSongIDs = s.UnlockedSongIDs;
    FavoriteSongIDs = s.FavoriteSongIDs;
    Stars = s.Stars;
    LoadShopState(s);
    if (s.LocalSongPaths) LoadLocalSongPaths(*s.LocalSongPaths);
    if (s.HighScore) HighScore = *s.HighScore;
    // Records from before the counter existed start from the songs already unlocked.
    UserProgression =
        s.UserProgression != 0 ? s.UserProgression : static_cast<std::int32_t>(UnlockedSongIDs.size());
    // Repairs are written once everything is loaded: a save in the middle would write the
    // members not yet loaded (best scores, progression) as empty. A profile taken from the
    // backup is written back too, so the save file is whole again.
    if (saveAfterLoad_ || lastSource_ == SaveFile::Source::Backup) SaveWhileLoading();
}

void Profile::LoadShopState(const ProfileStorage& stored) {
    if (!stored.ShopStorage) {
        DefaultShopStorage();
        saveAfterLoad_ = true;
        context_.log->warn("Shop data null. Initializing new data ...");
        return;
    }
    const ::ShopStorage& shop = *stored.ShopStorage;
    context_.log->info("[shop manager] Shop data loaded");
    context_.log->info("current skin: " + shop.CurrentSkin);
    ShopStorage.CurrentSkin = shop.CurrentSkin;
    ShopStorage.CurrentTheme = shop.CurrentTheme;
    ShopStorage.UnlockedSkinIDs = shop.UnlockedSkinIDs;
    if (!context_.shop) return;
    if (!InCatalogue(ShopStorage.CurrentSkin, false)) {
        UseDefaultItem(ShopStorage.CurrentSkin, DEFAULT_SKIN_ID, "skin");
        saveAfterLoad_ = true;
    }
    if (!InCatalogue(ShopStorage.CurrentTheme, true)) {
        UseDefaultItem(ShopStorage.CurrentTheme, DEFAULT_THEME_ID, "theme");
        saveAfterLoad_ = true;
    }
}

// The item in use must be in the catalogue, and in the list of its own kind: a skin's ID
// stored as the theme would have the stage built from an avatar's visual.
bool Profile::InCatalogue(const std::string& id, bool theme) const {
    const ShopManager& shop = *context_.shop;
    if (theme) return shop.GetThemeByID(id) != nullptr && shop.GetThemeIndex(id) >= 0;
    return shop.GetSkinByID(id) != nullptr && shop.GetSkinIndex(id) >= 0;
}

void Profile::UseDefaultItem(std::string& current, std::string_view defaultId, const char* kind) {
    context_.log->warn(std::string("[shop manager] The ") + kind + " in use (" + current +
                       ") is not in the catalogue; using " + std::string(defaultId));
    auto& owned = ShopStorage.UnlockedSkinIDs;
    // An item the catalogue no longer holds leaves the owned list; one that is merely of the
    // other kind stays owned.
    if (!context_.shop->GetSkinByID(current))
        owned.erase(std::remove(owned.begin(), owned.end(), current), owned.end());
    current = std::string(defaultId);
    if (std::find(owned.begin(), owned.end(), current) == owned.end()) owned.push_back(current);
}

void Profile::LoadLocalSongPaths(const std::vector<std::string>& stored) {
    LocalSongPaths.clear();
    std::unordered_set<std::string> seen;
    for (const std::string& path : stored) {
        if (!context_.fileExists(path)) {
            // The song's file is gone, and its best stars with it.
            Stars.erase(path);
            continue;
        }
        // A repeated entry is dropped; the song is still there, so its stars stay.
        if (!seen.insert(path).second) continue;
        LocalSongPaths.push_back(path);
    }
    saveAfterLoad_ = true;  // so that vanished files leave the save file at once
}
