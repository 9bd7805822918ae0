#pragma once
// A fresh temporary folder for one test, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct TestFolder {
    std::string path;
    TestFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "ravlune-analytics-XXXXXX").string();
        path = ::mkdtemp(templ.data()) ? templ : "";
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A regular file inside the folder, for paths that cannot be folders.
    std::string File(const std::string& name, const std::string& contents = "x") const {
        std::ofstream(path + "/" + name) << contents;
        return path + "/" + name;
    }
};

inline std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
