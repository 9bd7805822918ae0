#include "PictureFile.h"

#include <string>

#include "engine/core/Resources.h"

namespace shopart {

namespace {
constexpr std::string_view kFolder = "Shop";
}

std::optional<std::filesystem::path> PictureFileFor(const std::filesystem::path& resourceDir,
                                                    std::string_view avatar) {
    if (avatar.empty() || !engine::Resources::IsSafeName(avatar)) return std::nullopt;
    const std::filesystem::path relative = std::filesystem::path(std::string(avatar)).lexically_normal();
    // The first part must be the shop folder and every other part a plain name: no ".", no "..",
    // no empty part, so the file lands exactly where the name says.
    auto part = relative.begin();
    if (part == relative.end() || part->string() != kFolder) return std::nullopt;
    int count = 0;
    for (const auto& p : relative) {
        const std::string s = p.string();
        if (s.empty() || s == "." || s == "..") return std::nullopt;
        ++count;
    }
    if (count < 2 || relative.filename().empty()) return std::nullopt;
    return resourceDir / (relative.string() + ".png");
}

}  // namespace shopart
