#pragma once
// The `chart` and `analyze` subcommands.
//   chart FILE [TAB]: decodes a level chart as the game does and prints the tab's notes, one a
//     line (time and duration in seconds, then every other field), and the tempo.
//   analyze MP3 [--json]: decodes an MP3 as the game does and finds its onsets as an own-song level
//     would. Prints every onset time in seconds on its own line (all of them, before the level
//     generator thins them), then a summary line with the count, the estimated tempo and its
//     confidence and how long decoding and analysis took. With --json it writes one object instead:
//     {"onsets": [...], "tempo": BPM, "tempoConfidence": 0..1, "levelNotes": [...]}, levelNotes
//     being the note times of the level the game generates from those onsets.
#include <iosfwd>
#include <string>

// 0 on success; 1 when the file cannot be read or the chart is refused; 2 for an unknown tab name.
int RunChartCommand(const std::string& file, const std::string& tab);
int RunChartCommand(const std::string& file, const std::string& tab, std::ostream& out, std::ostream& err);

// 0 on success; 1 when the file cannot be decoded.
int RunAnalyzeCommand(const std::string& mp3, bool json);
int RunAnalyzeCommand(const std::string& mp3, bool json, std::ostream& out, std::ostream& err);
