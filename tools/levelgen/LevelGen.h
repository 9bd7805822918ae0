#pragma once
// Every scheduler template of the game, made from the song database and the songs' charts.
#include <string>
#include <vector>

namespace levelgen {

struct OutputFile {
    std::string path;  // relative to the repository root
    std::string text;
};

struct Generated {
    std::vector<OutputFile> files;
    std::vector<std::string> errors;   // songs left out, and why
    std::vector<std::string> summary;  // one line per song
};

// Scenes whose songs are authored timelines: the first-start song (played without the level
// loader, so it cannot be automated) and one more.
inline constexpr const char* kTutorialScene = "Song01";
inline constexpr const char* kTimelineScenes[] = {"Song01", "Song02"};
inline constexpr const char* kOwnSongScene = "CustomLevel";

std::string TemplatePath(const std::string& scene);

// Reads `root`/resources/GameDatabase/SongCSVDatabase.csv and the charts it names.
Generated GenerateAll(const std::string& root);

// Writes each file under `root`, through a temporary file renamed into place.
bool WriteAll(const std::string& root, const std::vector<OutputFile>& files, std::string& error);

}  // namespace levelgen
