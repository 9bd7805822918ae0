/*
 * Checks a request path first as text and then on disk. The text pass takes it apart segment by
 * segment and builds a candidate under the root; the disk pass resolves that candidate and
 * compares the result with the root. Both give the same empty answer, so a caller can't tell a
 * missing file from a refused one.
 */
#include "SafePath.h"

#include <string_view>

namespace contentserver {
namespace {

bool SafeSegment(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s)
        if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Compares whole components, so /srv/content2 does not count as inside /srv/content, and neither
// does the root itself.
bool Inside(const std::filesystem::path& root, const std::filesystem::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q) return false;
    return q != p.end();
}

}  // namespace

std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root,
                                                        const std::string& requestPath) {
    std::string_view rest(requestPath);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    rest.remove_prefix(1);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view base = rest.substr(0, slash);
    if (base != "Quenby" && base != "Ravlune") return std::nullopt;

    std::filesystem::path candidate = root / std::string(base);
    std::string_view name = rest.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    while (!name.empty()) {
        const auto next = name.find('/');
        const std::string_view segment = name.substr(0, next);
        if (!SafeSegment(segment)) return std::nullopt;
        candidate /= std::string(segment);
        name = next == std::string_view::npos ? std::string_view() : name.substr(next + 1);
        if (next != std::string_view::npos && name.empty()) return std::nullopt;  // trailing slash
    }
    std::error_code ec;
    // canonical fails when the file does not exist, and it follows links, so Inside judges the
    // real location.
    const auto real = std::filesystem::canonical(candidate, ec);
    if (ec || !Inside(root, real) || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

}  // namespace contentserver
