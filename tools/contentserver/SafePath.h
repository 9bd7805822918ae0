#pragma once
// Maps a request path onto the served folder. Only "/Quenby/..." (primary) and "/Ravlune/..."
// (mirror) are served, and a name never leads outside the folder: no "." or ".." segments, no
// backslashes or NUL bytes, and after resolving symbolic links the file must still lie inside.
#include <filesystem>
#include <optional>
#include <string>

namespace contentserver {

// `root` must be canonical. Returns the file to serve, or nothing when the path is refused.
std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root,
                                                        const std::string& requestPath);

}  // namespace contentserver
