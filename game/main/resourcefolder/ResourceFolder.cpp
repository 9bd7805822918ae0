#include "ResourceFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// A folder the game can start from: the first thing it reads is the scene build list.
bool HoldsResources(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "scenes" / "build.json", ec);
}

}  // namespace

ResourceFolder FindResourceFolder(const ResourceFolderInputs& in) {
    if (!in.flag.empty()) return {in.flag, "--resources"};
    if (!in.environment.empty()) return {in.environment, "RAVLUNE_RESOURCES"};
    if (!in.executable.empty()) {
        const fs::path bin = in.executable.parent_path();
        if (fs::path beside = bin / "resources"; HoldsResources(beside))
            return {beside.string(), "beside the binary"};
        if (!in.installedRelative.empty()) {
            fs::path installed = (bin / in.installedRelative).lexically_normal();
            if (HoldsResources(installed)) return {installed.string(), "installed with the binary"};
        }
    }
    return {in.buildTree, "the source tree the game was built from"};
}

fs::path RunningExecutable(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && self.is_absolute()) return self;
    if (!argv0 || !*argv0) return {};
    fs::path given(argv0);
    // A bare name was found on PATH; without /proc it cannot be placed, so it is not guessed.
    if (!given.has_parent_path()) return {};
    fs::path real = fs::weakly_canonical(given, ec);
    return ec ? fs::path{} : real;
}
