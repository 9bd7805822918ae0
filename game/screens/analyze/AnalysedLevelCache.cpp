#include "screens/analyze/AnalysedLevelCache.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "audioanalysis/AnalysisSettings.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "engine/audio/DecodeLimits.h"
#include "engine/core/ContentHash.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "level/OwnSongLevel.h"

namespace Ravlune::OwnSongs {

namespace {

using Lumetra::ContentReader::NoteData;
using Lumetra::ContentReader::NoteDataType;

constexpr int kFormat = 1;
// An entry is a few numbers per note: far below this even for an hour of audio.
constexpr std::uint64_t kMaxEntryBytes = 32ull * 1024 * 1024;

bool IsKey(const std::string& key) {
    if (key.size() != 64) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

nlohmann::json NotesToJson(const std::vector<NoteData>& notes) {
    nlohmann::json out = nlohmann::json::array();
    for (const NoteData& n : notes)
        out.push_back({n.timeAppear, n.nodeID, n.duration, n.stringIndex, n.noteOrder,
                       static_cast<int>(n.type), n.isSlash, n.isShake, n.numberNoteID});
    return out;
}

std::vector<NoteData> NotesFromJson(const nlohmann::json& list) {
    std::vector<NoteData> notes;
    notes.reserve(list.size());
    for (const auto& item : list) {
        if (!item.is_array() || item.size() != 9) throw std::runtime_error("a note is not nine fields");
        NoteData n;
        n.timeAppear = item[0].get<float>();
        n.nodeID = item[1].get<int>();
        n.duration = item[2].get<float>();
        n.stringIndex = item[3].get<int>();
        n.noteOrder = item[4].get<int>();
        const int type = item[5].get<int>();
        if (type < 0 || type > 3) throw std::runtime_error("a note's type is out of range");
        n.type = static_cast<NoteDataType>(type);
        n.isSlash = item[6].get<bool>();
        n.isShake = item[7].get<bool>();
        n.numberNoteID = item[8].get<int>();
        if (!std::isfinite(n.timeAppear)) throw std::runtime_error("a note's time is not a number");
        notes.push_back(n);
    }
    return notes;
}

std::string ComputeFingerprint() {
    // Four seconds of short noise bursts at uneven spacing, from a fixed generator: what the
    // analysis finds in it, and the level made from that, change when either of them changes.
    constexpr int kRate = 44100;
    std::vector<float> mono(static_cast<std::size_t>(kRate) * 4, 0.0f);
    std::uint32_t seed = 12345;
    const double starts[] = {0.25, 0.61, 1.0, 1.37, 1.52, 2.0, 2.48, 2.75, 3.1, 3.6};
    for (double start : starts) {
        const auto first = static_cast<std::size_t>(start * kRate);
        for (std::size_t i = 0; i < 3000 && first + i < mono.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            mono[first + i] = 0.8f * noise * std::exp(-static_cast<float>(i) / 600.0f);
        }
    }
    sdk::audioanalysis::AnalysisResult found =
        sdk::audioanalysis::AnalyzeMono(mono, kRate, sdk::audioanalysis::AnalysisSettings{});
    std::vector<NoteData> notes =
        Ravlune::Level::OwnSongLevelNotes(found.onsets, static_cast<float>(found.tempo), 4.0f);
    nlohmann::json j = {{"format", kFormat}, {"tempo", found.tempo}, {"notes", NotesToJson(notes)}};
    nlohmann::json onsets = nlohmann::json::array();
    for (const auto& o : found.onsets) onsets.push_back({o.timestamp, o.strength});
    j["onsets"] = onsets;
    return engine::Sha256Hex(j.dump()).substr(0, 16);
}

}  // namespace

AnalysedLevelCache::AnalysedLevelCache(std::string folder) : folder_(std::move(folder)) {}

AnalysedLevelCache AnalysedLevelCache::InDataFolder() {
    return AnalysedLevelCache(engine::Platform::PersistentDataPath() + "/OwnSongLevels");
}

std::string AnalysedLevelCache::KeyOfFile(const std::string& path, std::string* error) {
    std::optional<std::string> bytes =
        engine::ReadRegularFile(path, engine::audio::kMaxAudioFileBytes, error);
    return bytes ? engine::Sha256Hex(*bytes) : std::string();
}

const std::string& AnalysedLevelCache::GeneratorFingerprint() {
    static const std::string fingerprint = ComputeFingerprint();
    return fingerprint;
}

std::string AnalysedLevelCache::PathOf(const std::string& key) const { return folder_ + "/" + key + ".json"; }

std::optional<AnalysedLevel> AnalysedLevelCache::Find(const std::string& key) const {
    if (!IsKey(key)) return std::nullopt;
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    std::optional<std::string> text = engine::ReadRegularFile(PathOf(key), kMaxEntryBytes, &error, &why);
    if (!text) {
        if (why != engine::FileCheck::Missing) engine::log::Warning("Own-song level cache: " + error);
        return std::nullopt;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(*text);
        if (j.at("format").get<int>() != kFormat ||
            j.at("generator").get<std::string>() != GeneratorFingerprint())
            return std::nullopt;
        AnalysedLevel level;
        level.tempo = j.at("tempo").get<float>();
        level.notes = NotesFromJson(j.at("notes"));
        return level;
    } catch (const std::exception& e) {
        engine::log::Warning("Own-song level cache: the entry " + PathOf(key) + " is damaged (" + e.what() +
                             "); the song is analysed again");
        return std::nullopt;
    }
}

bool AnalysedLevelCache::Store(const std::string& key, const AnalysedLevel& level, std::string* error) const {
    if (!IsKey(key)) {
        if (error) *error = "not a content key: \"" + key + "\"";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        if (error) *error = "cannot make the folder " + folder_ + ": " + ec.message();
        return false;
    }
    nlohmann::json j = {{"format", kFormat},
                        {"generator", GeneratorFingerprint()},
                        {"tempo", level.tempo},
                        {"notes", NotesToJson(level.notes)}};
    return engine::WriteFileAtomically(PathOf(key), j.dump() + "\n", error, false);
}

}  // namespace Ravlune::OwnSongs
