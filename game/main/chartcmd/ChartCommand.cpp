/*
 * Prints the notes of one difficulty tab of a chart file, one per line, followed by a summary with
 * the count and tempo. The tab name is checked before the file is touched, then the file is read
 * under a size limit and its bytes go to the note generator, which answers through one of two
 * callbacks.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ChartCommands.h"
#include "chart/NoteGeneration.h"
#include "engine/core/Resources.h"
#include "fmt/format.h"

using namespace Lumetra::ContentReader;

namespace {

const char* TypeName(NoteDataType type) {
    switch (type) {
        case NoteDataType::Single:
            return "Single";
        case NoteDataType::Multi:
            return "Multi";
        case NoteDataType::Slash:
            return "Slash";
        case NoteDataType::Shake:
            return "Shake";
    }
    // Reached only by a value that matches none of the four cases.
    return "?";
}

}  // namespace

int RunChartCommand(const std::string& file, const std::string& tab) {
    return RunChartCommand(file, tab, std::cout, std::cerr);
}

int RunChartCommand(const std::string& file, const std::string& tabName, std::ostream& out,
                    std::ostream& err) {
    const std::optional<NoteTab> tab = TabFromName(tabName.empty() ? "Easy" : tabName);
    if (!tab) {
        err << "unknown tab \"" << tabName << "\"; the tabs are SupperEasy, Easy, Medium, Hard, Expert\n";
        return 2;
    }
    // The path comes from the command line: a folder, FIFO, device or huge file is refused with
    // one line naming it and why, never read.
    std::string why;
    const std::optional<std::string> data = engine::ReadRegularFile(file, kMaxChartFileBytes, &why);
    if (!data) {
        err << why << "\n";
        return 1;
    }
    // Converts each char to an unsigned byte, so a char of -1 becomes 255.
    const std::vector<std::uint8_t> bytes(data->begin(), data->end());
    // Starts as failure, and only the success callback sets it to 0. Both callbacks hold
    // references to locals and status is returned straight after the call, so this relies on
    // GetNotes calling back before it returns.
    int status = 1;
    NoteGeneration::GetNotes(
        bytes, *tab,
        [&](std::vector<NoteData> notes, float tempo) {
            for (const NoteData& n : notes) {
                out << fmt::format(
                    "time {:.6f} duration {:.6f} nodeID {} stringIndex {} noteOrder {} type {} isSlash {} "
                    "isShake {} numberNoteID {}\n",
                    n.timeAppear, n.duration, n.nodeID, n.stringIndex, n.noteOrder, TypeName(n.type),
                    n.isSlash ? 1 : 0, n.isShake ? 1 : 0, n.numberNoteID);
            }
            out << fmt::format("tab {}: {} notes, tempo {:.3f} BPM\n", TabName(*tab), notes.size(), tempo);
            status = 0;
        },
        [&](std::string error) { err << file << ": " << error << "\n"; });
    return status;
}
