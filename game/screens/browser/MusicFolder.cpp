/*
 * Decides which folders and MP3 files the browser may show and reads them from disk. Paths are
 * handled as text, with trailing slashes removed before they are compared with the root.
 * ListFolder reads a single folder and FindMp3Files walks the whole tree; both apply the name
 * rules only to the part below the root, and both use error codes, so an unreadable folder does
 * not throw.
 */
#include "screens/browser/MusicFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Ravlune::Browser {

namespace {

// The part of `path` below `root` ("" for the root itself); the exclusion rules look at this part
// only, so a storage root that happens to contain "Android" in its own path hides nothing.
std::string BelowRoot(const std::string& path, const std::string& root) {
    const std::string r = WithoutTrailingSlash(root);
    const std::string p = WithoutTrailingSlash(path);
    if (p.size() <= r.size()) return {};
    // For root "/m", "/m/Rock" gives "/Rock". Root "/" is itself the leading slash, so nothing is
    // cut and "/Rock" stays "/Rock". Only lengths are compared, so callers must pass a path under
    // the root.
    return p.substr(r == "/" ? 0 : r.size());
}

bool EndsWithMp3(const std::string& path) {
    static constexpr std::string_view kExtension = ".mp3";
    // The length test comes first to keep the subtraction from wrapping on short paths. Case
    // counts: "a.mp3" matches and "a.MP3" does not.
    return path.size() > kExtension.size() &&
           path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

bool IsRegularFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec) && !ec;
}

}  // namespace

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/m//" becomes "/m", while "/" is kept, since emptying it would lose the root.
    return path;
}

bool IsInsideRoot(const std::string& path, const std::string& root) {
    // Normalising resolves ".." in the text, so "/m/../x" is judged as "/x" and falls outside
    // "/m". The path need not exist.
    const std::string p = fs::path(WithoutTrailingSlash(path)).lexically_normal().string();
    const std::string r = fs::path(WithoutTrailingSlash(root)).lexically_normal().string();
    if (p.empty() || r.empty()) return false;
    if (p == r) return true;
    // The slash makes the match end at a folder name: "/music2" is not inside "/music". Root "/"
    // already ends in one.
    const std::string prefix = r == "/" ? r : r + "/";
    return p.compare(0, prefix.size(), prefix) == 0;
}

std::string ParentFolder(const std::string& path, const std::string& root) {
    std::string parent = fs::path(WithoutTrailingSlash(path)).parent_path().string();
    // From "/m/a/b" this gives "/m/a"; from the root "/m" the parent "/" lies outside, so the root
    // is returned.
    return IsInsideRoot(parent, root) ? parent : WithoutTrailingSlash(root);
}

bool IsShownFolder(const std::string& path, const std::string& root) {
    const std::string below = BelowRoot(path, root);
    // Matches the words anywhere below the root, so a folder named "MyTrashSongs" is hidden too.
    return below.find("Android") == std::string::npos && below.find("Trash") == std::string::npos;
}

bool IsShownFile(const std::string& path, const std::string& root) {
    return EndsWithMp3(path) && BelowRoot(path, root).find("Android") == std::string::npos;
}

bool IsFoundFile(const std::string& path, const std::string& root) {
    // Stricter than IsShownFile: "Trash Metal.mp3" appears when its folder is opened but is left
    // out of a search.
    return EndsWithMp3(path) && IsShownFolder(path, root);
}

FolderListing ListFolder(const std::string& folder, const std::string& root) {
    FolderListing out;
    if (!IsInsideRoot(folder, root)) {
        out.readable = false;
        return out;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        out.readable = false;
        return out;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error midway ends the walk and keeps what was read so far, without marking the folder
        // unreadable.
        if (ec) break;
        const fs::directory_entry& entry = *it;
        const std::string path = entry.path().string();
        std::error_code typeError;
        // is_directory follows links, so a linked folder is listed here although the full search
        // does not enter it.
        if (entry.is_directory(typeError) && !typeError) {
            if (IsShownFolder(path, root)) out.folders.push_back(path);
        } else if (IsRegularFile(entry) && IsShownFile(path, root)) {
            out.files.push_back(path);
        }
    }
    return out;
}

std::vector<std::string> FindMp3Files(const std::string& root, const std::function<bool()>& canceled) {
    std::vector<std::string> found;
    // Depth first, each folder's files before its subfolders; real folders only (a link to a
    // folder is not entered), so every folder is visited once whatever links point where.
    std::vector<std::string> pending{WithoutTrailingSlash(root)};
    while (!pending.empty()) {
        // Checked once per folder, so a cancelled search returns the files found up to then. An
        // empty function means it cannot be cancelled.
        if (canceled && canceled()) break;
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) continue;  // unreadable: skipped, the rest is still searched
        std::vector<std::string> subfolders;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::directory_entry& entry = *it;
            std::error_code typeError;
            // Only links to folders are skipped; a link to an MP3 file still reaches the file test
            // below.
            if (entry.is_symlink(typeError) && entry.is_directory(typeError)) continue;
            const std::string path = entry.path().string();
            if (entry.is_directory(typeError) && !typeError) {
                if (IsShownFolder(path, root)) subfolders.push_back(path);
            } else if (IsRegularFile(entry) && IsFoundFile(path, root)) {
                found.push_back(path);
            }
        }
        // Pushed in reverse because the stack is taken from the back: for subfolders a and b, b
        // goes in first and a is searched next.
        for (auto sub = subfolders.rbegin(); sub != subfolders.rend(); ++sub)
            pending.push_back(std::move(*sub));
    }
    return found;
}

}  // namespace Ravlune::Browser
