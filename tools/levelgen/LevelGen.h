#pragma once
// Every scheduler template of the game, made from the song database and the songs' charts.
#include <string>
#include <vector>

#include "SongSource.h"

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

// Every song of the database plays an authored timeline: its lanes are chosen here, so each level
// asks what it is meant to (a player who never moves is stopped early, a careful one gets through)
// on every run, not only on lucky draws. The first-start song is the tutorial.
inline constexpr const char* kTutorialScene = "Song01";
inline constexpr const char* kOwnSongScene = "CustomLevel";

// 0 for the first song after the tutorial, 1 for the last of the list, by the database's order;
// hidden songs sit in the middle.
double Difficulty(const SongRow& row, const std::vector<SongRow>& all);
// The same among the hard songs, which carry second timelines.
double HardDifficulty(const SongRow& row, const std::vector<SongRow>& all);

std::string TemplatePath(const std::string& scene);

// Reads `root`/resources/GameDatabase/SongCSVDatabase.csv and the charts it names.
Generated GenerateAll(const std::string& root);

// Scheduler templates under resources/SongData that the generator no longer makes (a second
// timeline of a song that is no longer hard): they would still be played.
std::vector<std::string> StrayTemplates(const std::string& root, const Generated& g);

// Writes each file under `root`, through a temporary file renamed into place.
bool WriteAll(const std::string& root, const std::vector<OutputFile>& files, std::string& error);

}  // namespace levelgen
