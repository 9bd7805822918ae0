#pragma once
// The stored-settings store: integers and texts by key, kept in a small JSON file in the data
// folder ("settings.json"). Save() writes it atomically and keeps the previous file; a damaged
// file is set aside (never deleted) and the store starts empty.
#include <string>

namespace engine {

class Settings {
public:
    // Loads the store from `<dataFolder>/settings.json`.
    static void Open(const std::string& dataFolder);
    static void Close();
    static const std::string& FilePath();

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk now. False when the write failed (logged).
    static bool Save();
};

}  // namespace engine
