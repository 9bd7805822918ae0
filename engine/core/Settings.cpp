/*
 * Keeps key-value settings in memory as one JSON object and stores them as settings.json in the
 * data folder. Open must come first, as it sets the path and loads the file, falling back to a
 * backup copy when the content is damaged. Setters and deletions change only the shared in-memory
 * object; Save writes all of it out, and Close drops whatever was not saved.
 */
#include "engine/core/Settings.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

#include "CoreState.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
detail::SettingsState& St() { return detail::Core().settings; }

// Parses without exceptions and accepts only a JSON object at the top level, since the accessors
// look values up by key. On failure out is left untouched.
bool Parse(const std::string& text, nlohmann::json& out) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    out = std::move(j);
    return true;
}

constexpr std::string_view kTemporaryPrefix = "settings.json.tmp";
// Allows the names ".damaged" and ".damaged.1" to ".damaged.99".
constexpr int kMaxKeptAside = 100;

// A save that was cut short (a crash, power loss) leaves its temporary file "settings.json.tmp<pid>";
// nothing will ever finish it, so it goes when the store is opened.
void RemoveStaleTemporaries(const std::string& folder) {
    // The error_code forms do not throw for a folder that is missing or unreadable; the loop just
    // ends.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(kTemporaryPrefix)) continue;
        std::string_view pid = std::string_view(name).substr(kTemporaryPrefix.size());
        // Only a suffix made wholly of digits counts: "settings.json.tmp123" goes, while
        // "settings.json.tmp" and "settings.json.tmp12x" stay.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code rmError;
        // The symlink test also catches links whose target is gone; remove deletes the link, not
        // its target. Directories are left alone.
        if (it->is_regular_file(rmError) || it->is_symlink(rmError))
            std::filesystem::remove(it->path(), rmError);
        if (rmError) log::Warning("Could not remove " + it->path().string() + ": " + rmError.message());
    }
}

// Moves a damaged file to the first free name of "<path>.damaged", "<path>.damaged.1", ...: an
// earlier damaged file is evidence too and is never replaced. Returns the new name, or "".
std::string KeepAside(const std::string& path) {
    for (int n = 0; n < kMaxKeptAside; ++n) {
        std::string aside = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        std::filesystem::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}
}  // namespace

void Settings::Open(const std::string& dataFolder) {
    auto& s = St();
    s.path = dataFolder + "/settings.json";
    s.values = nlohmann::json::object();
    RemoveStaleTemporaries(dataFolder);
    auto text = ReadTextFile(s.path);
    // With no text to read the store starts empty, and the backup is not tried.
    if (!text) return;
    if (Parse(*text, s.values)) return;
    // Damaged: keep it aside for inspection, try the previous good copy, else start empty.
    std::string aside = KeepAside(s.path);
    if (!aside.empty())
        log::Error("Stored settings were unreadable; kept aside as " + aside);
    else
        log::Error(
            "Stored settings were unreadable and could not be kept aside; the next save replaces them");
    // The restored values exist only in memory until the next Save.
    if (auto bak = ReadTextFile(s.path + ".bak"); bak && Parse(*bak, s.values)) {
        log::Warning("Stored settings restored from the backup");
    } else {
        s.values = nlohmann::json::object();
    }
}

void Settings::Close() {
    // With the path cleared as well, Save returns false until the next Open.
    St().values = nlohmann::json::object();
    St().path.clear();
}

const std::string& Settings::FilePath() { return St().path; }

bool Settings::HasKey(const std::string& key) { return St().values.contains(key); }

// A missing key or a value of another type gives the default: a stored 2.5 is not read as an
// integer. GetFloat is wider and takes integers too.
int Settings::GetInt(const std::string& key, int def) {
    auto& v = St().values;
    auto it = v.find(key);
    return it != v.end() && it->is_number_integer() ? it->get<int>() : def;
}
void Settings::SetInt(const std::string& key, int value) { St().values[key] = value; }

float Settings::GetFloat(const std::string& key, float def) {
    auto& v = St().values;
    auto it = v.find(key);
    return it != v.end() && it->is_number() ? it->get<float>() : def;
}
void Settings::SetFloat(const std::string& key, float value) { St().values[key] = value; }

std::string Settings::GetString(const std::string& key, const std::string& def) {
    auto& v = St().values;
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : def;
}
void Settings::SetString(const std::string& key, const std::string& value) { St().values[key] = value; }

void Settings::DeleteKey(const std::string& key) { St().values.erase(key); }
void Settings::DeleteAll() { St().values = nlohmann::json::object(); }

// Returns false when no store is open or the write fails; the values in memory are kept, so a
// later call can try again.
bool Settings::Save() {
    auto& s = St();
    if (s.path.empty()) return false;
    std::string error;
    if (!WriteFileAtomically(s.path, s.values.dump(2), &error)) {
        log::Error("Stored settings not saved: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
