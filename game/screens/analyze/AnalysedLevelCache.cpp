/*
 * Saves a finished level as one JSON file per audio content and gives it back only if it still
 * fits this build. Store and Find share the key check, the path and the order of a note's fields,
 * so the writer and the reader of notes must change together. Find compares the format number and
 * a fingerprint, the hash of what the analysis and the level generator make of a synthetic signal.
 * What does not match or parse counts as no entry.
 */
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

// Raise this when the layout of an entry changes, such as the order of a note's nine fields:
// entries with another number are then ignored.
constexpr int kFormat = 1;
// An entry is a few numbers per note: far below this even for an hour of audio.
constexpr std::uint64_t kMaxEntryBytes = 32ull * 1024 * 1024;

// A key becomes a file name, so only the shape of a SHA-256 in lowercase hex passes: 64 digits, no
// separators or dots.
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

// Throws at the first bad note, which makes Find drop the entire entry rather than return a level
// with holes.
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
        // The range is tested on the int, because the cast itself would let a 7 through unnoticed.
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

// Bed and bursts draw from one generator with a fixed seed, so the order of the calls is part of
// the signal: moving a loop changes the fingerprint and makes stored entries stale.
std::string ComputeFingerprint(const sdk::audioanalysis::AnalysisSettings& settings) {
    // What the analysis finds in a fixed signal, and the level made from that, change when either
    // of them changes: short noise bursts of many levels over a faint noise bed, at uneven
    // spacing for four seconds, then eight of a pulse at 120 BPM, loud on the eighths and soft,
    // some near any threshold, on the sixteenths between, so the tempo and what the analysis does
    // once the whole song is known take part too.
    constexpr int kRate = 44100;
    std::vector<float> mono(static_cast<std::size_t>(kRate) * 12, 0.0f);
    std::uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; the division and the shift bring them to -1 up to
        // just under 1.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    for (float& v : mono) v = 0.004f * noise();
    const auto burst = [&](double start, float level) {
        const auto first = static_cast<std::size_t>(start * kRate);
        // 3000 samples are about 68 ms, by which the decay has reached e^-5, under 1% of the
        // level; the second test stops at the end of the buffer.
        for (std::size_t i = 0; i < 3000 && first + i < mono.size(); ++i)
            mono[first + i] += level * noise() * std::exp(-static_cast<float>(i) / 600.0f);
    };
    for (int i = 0; i < 20; ++i)  // 0.8 down to 0.0009, 0.11-0.27 s apart
        burst(0.2 + 0.19 * i + 0.08 * std::sin(i * 1.7), 0.8f * std::pow(0.7f, static_cast<float>(i)));
    // At 120 BPM a sixteenth lasts 0.125 s, so 64 of them fill 4 s to 12 s. The soft ones vary
    // around the bed's 0.004: k = 1 gives 0.0023, k = 7 gives 0.0015.
    for (int k = 0; k < 64; ++k)
        burst(4.0 + k * 0.125, k % 2 ? 0.0015f + 0.0008f * static_cast<float>(k % 7) : 0.8f);
    sdk::audioanalysis::AnalysisResult found = sdk::audioanalysis::AnalyzeMono(mono, kRate, settings);
    std::vector<NoteData> notes =
        Ravlune::Level::OwnSongLevelNotes(found.onsets, static_cast<float>(found.tempo), 12.0f);
    nlohmann::json j = {{"format", kFormat}, {"tempo", found.tempo}, {"notes", NotesToJson(notes)}};
    nlohmann::json onsets = nlohmann::json::array();
    // The raw onsets are hashed beside the notes, so a change in strength counts even where the
    // notes come out the same.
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

std::string AnalysedLevelCache::FingerprintOf(const sdk::audioanalysis::AnalysisSettings& settings) {
    return ComputeFingerprint(settings);
}

const std::string& AnalysedLevelCache::GeneratorFingerprint() {
    // Made at the first call and kept; the language guarantees a single initialisation even when a
    // worker and the main loop arrive together.
    static const std::string fingerprint = ComputeFingerprint({});
    return fingerprint;
}

std::string AnalysedLevelCache::PathOf(const std::string& key) const { return folder_ + "/" + key + ".json"; }

std::optional<AnalysedLevel> AnalysedLevelCache::Find(const std::string& key) const {
    if (!IsKey(key)) return std::nullopt;
    std::string error;
    engine::FileCheck why = engine::FileCheck::Ok;
    std::optional<std::string> text = engine::ReadRegularFile(PathOf(key), kMaxEntryBytes, &error, &why);
    if (!text) {
        // A missing file is the normal case for a new song and stays silent; other read failures
        // are logged.
        if (why != engine::FileCheck::Missing) engine::log::Warning("Own-song level cache: " + error);
        return std::nullopt;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(*text);
        // An entry from another build is stale, not damaged, so it is passed over without a
        // warning; a later Store for the same key writes to the same path.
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
