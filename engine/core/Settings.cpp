#include "engine/core/Settings.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
struct Store {
    std::string path;
    nlohmann::json values = nlohmann::json::object();
};
Store& St() {
    static Store s;
    return s;
}

bool Parse(const std::string& text, nlohmann::json& out) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    out = std::move(j);
    return true;
}
}  // namespace

void Settings::Open(const std::string& dataFolder) {
    auto& s = St();
    s.path = dataFolder + "/settings.json";
    s.values = nlohmann::json::object();
    auto text = ReadTextFile(s.path);
    if (!text) return;
    if (Parse(*text, s.values)) return;
    // Damaged: keep it aside for inspection, try the previous good copy, else start empty.
    std::string aside = s.path + ".damaged";
    std::error_code ec;
    std::filesystem::rename(s.path, aside, ec);
    log::Error("Stored settings were unreadable; kept aside as " + aside);
    if (auto bak = ReadTextFile(s.path + ".bak"); bak && Parse(*bak, s.values)) {
        log::Warning("Stored settings restored from the backup");
    } else {
        s.values = nlohmann::json::object();
    }
}

void Settings::Close() {
    St().values = nlohmann::json::object();
    St().path.clear();
}

const std::string& Settings::FilePath() { return St().path; }

bool Settings::HasKey(const std::string& key) { return St().values.contains(key); }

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
