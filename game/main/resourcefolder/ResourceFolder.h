#pragma once
// Which folder the game reads its resources from. First match wins:
//   1. --resources DIR on the command line, as given;
//   2. the RAVLUNE_RESOURCES environment variable, when set and not empty;
//   3. an installed copy next to the binary: "resources" beside it (a folder carried with the
//      binary), then the install layout's data folder (bin/ravlune -> share/ravlune/resources),
//      each only when it holds scenes/build.json;
//   4. the source tree's resources, whose path the binary learnt when it was built.
// So an installed game runs from any folder, and a build-tree run keeps reading the source tree.
#include <filesystem>
#include <string>

struct ResourceFolderInputs {
    std::string flag;                         // --resources; empty when not given
    std::string environment;                  // RAVLUNE_RESOURCES; empty when unset
    std::filesystem::path executable;         // the binary's real path (links resolved); empty when unknown
    std::filesystem::path installedRelative;  // from the binary's folder, e.g. ../share/ravlune/resources
    std::string buildTree;                    // the source tree's resources
};

struct ResourceFolder {
    std::string path;
    std::string reason;  // for the log: which rule chose it
};

ResourceFolder FindResourceFolder(const ResourceFolderInputs& in);

// The running binary's real path: /proc/self/exe where there is one, else argv[0] made absolute
// (links resolved when it exists). Empty when neither gives a path.
std::filesystem::path RunningExecutable(const char* argv0);
