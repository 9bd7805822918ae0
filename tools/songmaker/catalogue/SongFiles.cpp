/*
 * Arranges a plan into a composition and derives the other outputs from it in memory. The tabs are
 * built from the composition and then packed into the chart, while the MIDI and the onset list
 * come straight from the composition. All of them therefore describe the same notes.
 */
#include "catalogue/SongFiles.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "ChartWriter.h"
#include "compose/Arranger.h"
#include "midi/MidiFileWriter.h"
#include "midi/TempoMap.h"

namespace songmaker {
namespace {

std::vector<std::uint8_t> Chart(const Composition& song, const std::vector<ChartTab>& tabs) {
    std::vector<chartwriter::TempoChange> tempo;
    for (const TempoPoint& t : song.tempoMap) tempo.push_back({t.tick, t.bpm});
    std::vector<chartwriter::WriterTab> out;
    for (const ChartTab& tab : tabs) {
        chartwriter::WriterTab w{tab.name, {}};
        for (const ChartNote& n : tab.notes)
            w.notes.push_back({n.tick, n.duration, n.note, n.velocity, n.channel});
        out.push_back(std::move(w));
    }
    return chartwriter::WriteChart(song.ticksPerQuarter, tempo, out);
}

std::string Onsets(const Composition& song, double& lengthSeconds) {
    const TempoMap tempo(song.ticksPerQuarter, song.tempoMap);
    std::vector<std::tuple<std::uint32_t, std::size_t, std::uint8_t, std::uint8_t>> all;
    std::uint32_t lastEnd = 0;
    for (std::size_t p = 0; p < song.parts.size(); ++p)
        for (const MidiNote& n : song.parts[p].notes) {
            all.emplace_back(n.tick, p, n.note, n.velocity);
            // The last note to start need not end last: one at tick 0 lasting 1920 outlasts one at
            // 960 lasting 480, which ends at 1440.
            lastEnd = std::max(lastEnd, n.tick + n.duration);
        }
    // Tuples sort by tick, then part index, note and velocity, which merges the parts into one
    // timeline with a fixed order for simultaneous notes.
    std::sort(all.begin(), all.end());
    lengthSeconds = tempo.Seconds(lastEnd);
    std::string text = "# seconds part note velocity\n";
    char line[128];
    for (const auto& [tick, p, note, velocity] : all) {
        std::snprintf(line, sizeof line, "%.6f %s %u %u\n", tempo.Seconds(tick), song.parts[p].name.c_str(),
                      static_cast<unsigned>(note), static_cast<unsigned>(velocity));
        text += line;
    }
    return text;
}

}  // namespace

SongFiles MakeSongFiles(const SongPlan& plan) {
    SongFiles files;
    // Must come first, as every later step reads files.song; the chart also needs the tabs.
    files.song = Arrange(plan);
    files.tabs = BuildTabs(files.song);
    files.midi = WriteMidi(files.song);
    files.chart = Chart(files.song, files.tabs);
    files.onsets = Onsets(files.song, files.lengthSeconds);
    return files;
}

}  // namespace songmaker
