#pragma once
// The player's profile: the one live record of what the player owns and has achieved. Other
// code reads and changes its fields in place and calls Save() right after each change that
// must survive; Load() runs once, when the profile first starts.
#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "meta/profile/IProfile.h"
#include "meta/profile/MenuSongSetting.h"
#include "meta/profile/ProfileStorage.h"
#include "meta/profile/SaveFile.h"
#include "meta/profile/ShopStorage.h"

class ShopManager;

// The save file's name, appended to the data folder.
inline constexpr const char* SAVE_FILE_NAME = "/rv-user-data.save";

// True when a regular file exists at `path`; false for an empty path or one with a NUL.
bool SongFileExists(const std::string& path);

// What the profile needs from the rest of the game.
struct ProfileContext {
    std::filesystem::path dataFolder;
    std::string defaultMenuSongId = std::string(DEFAULT_MENU_SONG_ID);
    // The catalogue that the skin and theme in use are checked against; nullptr skips the checks.
    const ShopManager* shop = nullptr;
    std::function<bool(const std::string&)> fileExists = SongFileExists;
    // The content-authoring flag: the player is never treated as new while it is set.
    std::function<bool()> forCreativeTeam = [] { return false; };
    std::shared_ptr<spdlog::logger> log = spdlog::default_logger();
};

class Profile : public IProfile<ProfileStorage> {
public:
    explicit Profile(ProfileContext context);

    std::string ID = "local";
    bool IsFirstTime = true;
    bool AdvancedModeUnlocked = false;
    std::string CurrentBGM;
    std::int32_t Gem = 0;
    std::vector<std::string> UnlockedSongIDs;
    std::vector<std::string> FavoriteSongIDs;
    std::map<std::string, std::int32_t> Stars;
    std::map<std::string, std::int32_t> HighScore;
    ::ShopStorage ShopStorage;
    std::vector<std::string> LocalSongPaths;
    std::int32_t UserProgression = 0;

    // Component start: loads the save file.
    void Start() { Load(); }
    void Load();
    // Writes the whole profile now. Throws std::system_error when the file cannot be written, and
    // (EACCES, writing nothing) when this run's load could not read it for lack of permission.
    void Save();
    void SetDefault();
    void DefaultShopStorage();

    ProfileStorage Encode() const override;
    // Reads the save file, or its backup when the file cannot be read (a damaged one is kept
    // aside, one without read permission left in place); nothing when neither gives a profile.
    std::optional<ProfileStorage> Decode() override;

    std::filesystem::path SaveFilePath() const { return file_.Path(); }

private:
    void LoadShopState(const ProfileStorage& stored);
    bool InCatalogue(const std::string& id, bool theme) const;
    void UseDefaultItem(std::string& current, std::string_view defaultId, const char* kind);
    void LoadLocalSongPaths(const std::vector<std::string>& stored);
    // The save made by Load itself: a failure to write is logged, start-up goes on.
    void SaveWhileLoading();

    ProfileContext context_;
    SaveFile file_;
    SaveFile::Source lastSource_ = SaveFile::Source::None;
    bool saveAfterLoad_ = false;
};
