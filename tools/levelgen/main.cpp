// levelgen: writes every song's beat-scheduler template (resources/SongData/<Scene>/<Scene>
// BeatsController.json, and BeatsController2.json for hard songs) from the song database and the
// charts; --check compares instead.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>

#include "LevelGen.h"

int main(int argc, char** argv) {
    CLI::App app{"Writes the beat-scheduler templates of every song"};
    std::string root = ".";
    bool check = false;
    app.add_option("--root", root, "repository root")->check(CLI::ExistingDirectory);
    app.add_flag("--check", check, "compare with the committed files instead of writing them");
    CLI11_PARSE(app, argc, argv);

    // Errors do not stop the run here. What could be generated is still compared or written, and
    // the errors turn the exit code to 1 at the end.
    levelgen::Generated g = levelgen::GenerateAll(root);
    for (const auto& line : g.summary) std::cout << line << "\n";
    for (const auto& e : g.errors) std::cerr << "levelgen: " << e << "\n";
    if (check) {
        int stale = 0;
        for (const auto& f : g.files) {
            // A missing file needs no case of its own: the unopened stream reads as an empty
            // string, which differs from a non-empty template. Binary mode keeps line endings as
            // they are on disk, so the comparison is byte for byte.
            std::ifstream in(root + "/" + f.path, std::ios::binary);
            std::string have((std::istreambuf_iterator<char>(in)), {});
            if (have != f.text) {
                std::cerr << "levelgen: " << f.path << " differs from what the generator makes\n";
                ++stale;
            }
        }
        // Comparing g.files alone cannot notice a template whose song is gone, so leftovers are
        // looked up separately and count as stale too.
        for (const auto& path : levelgen::StrayTemplates(root, g)) {
            std::cerr << "levelgen: " << path << " is not made by the generator any more; remove it\n";
            ++stale;
        }
        return stale == 0 && g.errors.empty() ? 0 : 1;
    }
    std::string error;
    if (!levelgen::WriteAll(root, g.files, error)) {
        std::cerr << "levelgen: " << error << "\n";
        return 1;
    }
    std::cout << "wrote " << g.files.size() << " templates\n";
    // After writing, leftovers are reported but not deleted, and unlike under --check they leave
    // the exit code alone.
    for (const auto& path : levelgen::StrayTemplates(root, g))
        std::cerr << "levelgen: " << path << " is not made by the generator any more; remove it\n";
    return g.errors.empty() ? 0 : 1;
}
