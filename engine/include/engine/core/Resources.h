#pragma once
// Resources shipped with the game, named by their path under the resource folder without the
// extension ("GameDatabase/SongCSVDatabase" is resources/GameDatabase/SongCSVDatabase.csv).
// Names never leave the folder: "..", absolute paths and backslashes are refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Prefab.h"

namespace engine {

class Resources {
public:
    static void SetRoot(std::string directory);
    static const std::string& Root();

    // The file a resource name stands for, trying the extensions in order; empty when none exists.
    static std::string Resolve(std::string_view name, std::initializer_list<std::string_view> extensions);
    static bool IsSafeName(std::string_view name);

    // Text resources: .txt, .csv, .json or .bytes.
    static std::optional<std::string> LoadText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);

    // A template (a .json object file), loaded once and kept for the run. Empty prefab on failure,
    // with the loader's message in `error` and in the log.
    static Prefab LoadTemplate(std::string_view name, std::string* error = nullptr);

    static void ClearCache();
};

// Whole-file helpers shared by the loaders.
std::optional<std::string> ReadTextFile(const std::string& path);

// Reading a file that the player or the network handed us: it must be a regular file (not a
// folder, FIFO or device) of at most `maxBytes`. Opening never blocks (a FIFO is refused, not
// waited on), and no more than `maxBytes` + 1 bytes are ever read, even if the file grows.
// On failure `error` names the path and the reason ("no such file", "not a regular file",
// "permission denied", "too large: N bytes, the limit is M").
enum class FileCheck { Ok, Missing, NotRegular, NoPermission, TooLarge, Unreadable };
FileCheck CheckRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* error = nullptr,
                           std::uint64_t* size = nullptr);
std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                                           std::string* error = nullptr, FileCheck* why = nullptr);
std::optional<std::vector<std::uint8_t>> ReadBinaryFile(const std::string& path);
// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`; the file
// it replaces is kept as `path` + ".bak". False (and `error`) when anything fails; `path` is then untouched.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error = nullptr,
                         bool keepBackup = true);

}  // namespace engine
