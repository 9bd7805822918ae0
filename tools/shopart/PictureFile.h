#pragma once
// Where a shop picture is written: the item's Avatar name is a resource path ("Shop/Skins/sk01-
// shiningdot"), so its picture is <resources>/<Avatar>.png. Names come from catalogue data, so a
// name that would write outside the resource folder's Shop/ is refused rather than followed.
#include <filesystem>
#include <optional>
#include <string_view>

namespace shopart {

// The picture file of an Avatar name under `resourceDir`, or nothing when the name is empty,
// unsafe ("..", absolute, backslashes) or not inside Shop/.
std::optional<std::filesystem::path> PictureFileFor(const std::filesystem::path& resourceDir,
                                                    std::string_view avatar);

}  // namespace shopart
