#pragma once
// What the music browser shows of the device's shared storage: one folder's subfolders and MP3
// files, or every MP3 file below the storage root. Plain file-system code, safe on any thread.
//
// The rules a player meets: folders whose path (below the storage root) contains "Android" or
// "Trash" are never shown nor searched; a file is an MP3 when its name ends with ".mp3" (lower
// case); entries come in the file system's order. A folder that cannot be read is skipped, a
// symbolic link to a folder is not followed by the search (so a link loop cannot trap it), and
// nothing above the storage root is ever listed.
#include <functional>
#include <string>
#include <vector>

namespace Ravlune::Browser {

struct FolderListing {
    std::vector<std::string> folders;  // full paths
    std::vector<std::string> files;    // full paths of the MP3 files directly inside
    bool readable = true;              // false: the folder itself could not be listed
};

// The folder without a trailing separator ("/" stays "/").
std::string WithoutTrailingSlash(std::string path);
// True when `path` is `root` or lies below it (lexically, after normalising both).
bool IsInsideRoot(const std::string& path, const std::string& root);
// The folder above `path`, never above `root`.
std::string ParentFolder(const std::string& path, const std::string& root);

bool IsShownFolder(const std::string& path, const std::string& root);
bool IsShownFile(const std::string& path, const std::string& root);
bool IsFoundFile(const std::string& path, const std::string& root);

// The entries of `folder` (which must lie inside `root`; otherwise nothing is listed).
FolderListing ListFolder(const std::string& folder, const std::string& root);

// Every MP3 file below `root`, in the order found. `canceled` is asked between folders; when it
// says so the search stops with what it has.
std::vector<std::string> FindMp3Files(const std::string& root, const std::function<bool()>& canceled = {});

}  // namespace Ravlune::Browser
