#pragma once
// The songs the database ships, with their Easy notes (what the game plays) and audio length,
// read once per test program from the real database, charts and audio.
#include <string>
#include <vector>

struct Song {
    std::string id, fileName, scene, cloud;
    std::vector<double> easy;  // Easy note times, seconds
    double length = 0;         // of the decoded audio, seconds
};

const std::vector<Song>& Songs();
