// songmaker: composes every song of the game and writes its MIDI source, onset ground truth, level
// chart and MP3, then the song database. Same code in, same files out.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "catalogue/RenderStamp.h"
#include "catalogue/SongDatabase.h"
#include "catalogue/SongFiles.h"
#include "render/Renderer.h"
#include "songs/Songs.h"

namespace fs = std::filesystem;
using namespace songmaker;

namespace {

// Writes beside the target and then renames over it, so a reader finds either the old file or the
// complete new one. The temporary file shares the directory because a rename cannot cross file
// systems. A failed directory creation shows up as a failed open.
bool WriteAtomically(const fs::path& path, const void* data, std::size_t size, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".part";
    {
        // The inner scope closes the stream before the rename, and the flush brings out write
        // errors while the stream can still be tested.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) error = "cannot move " + temp.string() + " to " + path.string() + ": " + ec.message();
    return !ec;
}

bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    return WriteAtomically(path, bytes.data(), bytes.size(), error);
}

bool Write(const fs::path& path, const std::string& text, std::string& error) {
    return WriteAtomically(path, text.data(), text.size(), error);
}

// MIDI, onsets and render stamps go to out. Charts and MP3s go to songs for local plans, otherwise
// to both primary and mirror.
struct Destinations {
    fs::path out, songs, database, primary, mirror;
};

// Never returns an empty list. MakeSong renders to the first entry and copies from there to the
// rest.
std::vector<fs::path> SongTargets(const Destinations& d, const SongPlan& plan, const char* extension) {
    if (plan.local) return {d.songs / (plan.fileName + extension)};
    return {d.primary / (plan.NameOnCloud() + extension), d.mirror / (plan.NameOnCloud() + extension)};
}

// Once a step fails, the ones after it are skipped and the single error is printed at the end.
// Without audio, neither the MP3 nor its stamp is touched.
bool MakeSong(const SongPlan& plan, const Destinations& d, bool withAudio, const RenderTools& tools,
              const fs::path& work) {
    const SongFiles files = MakeSongFiles(plan);
    std::string error;
    const fs::path midi = d.out / (plan.fileName + ".mid");
    bool ok =
        Write(midi, files.midi, error) && Write(d.out / (plan.fileName + ".onsets.txt"), files.onsets, error);
    for (const fs::path& target : SongTargets(d, plan, ".bin")) ok = ok && Write(target, files.chart, error);
    if (ok && withAudio) {
        const auto targets = SongTargets(d, plan, ".mp3");
        const RenderResult render =
            RenderToMp3(tools, midi.string(), targets.front().string(), work.string());
        if (!render.ok) {
            error = render.error;
            ok = false;
        } else {
            std::printf(
                "songmaker: %s: rendered at %.1f LUFS, levelled by %+.1f dB, peaks limited by %.1f dB\n",
                plan.fileName.c_str(), render.inputLufs, render.gainDb, render.limitedDb);
        }
        if (ok) {
            // Reads the MP3 back from disk so that the stamp is made from the bytes actually
            // written, together with the MIDI they came from.
            std::ifstream in(targets.front(), std::ios::binary);
            const std::vector<std::uint8_t> mp3((std::istreambuf_iterator<char>(in)),
                                                std::istreambuf_iterator<char>());
            ok = Write(d.out / (plan.fileName + ".render.txt"), RenderStamp(files.midi, mp3), error);
        }
        std::error_code ec;
        // Copying instead of rendering again keeps the targets identical. Index 0 is the render
        // itself, so a local song, with one target, copies nothing.
        for (std::size_t i = 1; ok && i < targets.size(); ++i) {
            fs::copy_file(targets.front(), targets[i], fs::copy_options::overwrite_existing, ec);
            if (ec) {
                error = "cannot mirror to " + targets[i].string() + ": " + ec.message();
                ok = false;
            }
        }
    }
    if (!ok) {
        std::fprintf(stderr, "songmaker: %s: %s\n", plan.fileName.c_str(), error.c_str());
        return false;
    }
    std::printf("%-16s %6.1f s %5.0f BPM  %-6s", plan.fileName.c_str(), files.lengthSeconds, plan.bpm,
                plan.local ? "local" : "server");
    for (const ChartTab& tab : files.tabs) std::printf("  %s %zu", tab.name.c_str(), tab.notes.size());
    std::printf("\n");
    return true;
}

// One line per bar: section, and where in the bar each tab's notes fall (beats from the bar start).
void Describe(const SongPlan& plan) {
    // Composes the song afresh and only prints, so the files on disk stay as they are.
    const SongFiles files = MakeSongFiles(plan);
    const Composition& song = files.song;
    std::printf("%s: %s, %.0f BPM, %s\n", plan.fileName.c_str(), plan.title.c_str(), plan.bpm,
                plan.feel.c_str());
    for (const SectionSpan& span : song.sections) {
        for (int b = 0; b < span.bars; ++b) {
            // Bars are half-open tick ranges, so a note on a bar line belongs to the bar it
            // starts. The lower bound also keeps the unsigned subtraction below from wrapping. At
            // 480 ticks a quarter, a note 720 ticks in prints as 1.50.
            const std::uint32_t from = span.startTick + static_cast<std::uint32_t>(b) * song.TicksPerBar();
            std::printf("bar %3d %-6s", span.firstBar + b, SectionName(span.kind));
            for (const ChartTab& tab : files.tabs) {
                if (tab.name != "Easy" && tab.name != "Hard") continue;
                std::string beats;
                for (const ChartNote& n : tab.notes)
                    if (n.tick >= from && n.tick < from + song.TicksPerBar()) {
                        char one[16];
                        std::snprintf(one, sizeof one, " %.2f",
                                      (n.tick - from) / static_cast<double>(song.ticksPerQuarter));
                        beats += one;
                    }
                std::printf(" | %s:%-40s", tab.name.c_str(), beats.c_str());
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Composes the game's songs and writes their MIDI, charts, MP3s and the song database"};
    std::string root = ".";
    std::vector<std::string> only;
    bool skipAudio = false;
    RenderTools tools;
    app.add_option("--root", root, "Repository root (holds tools/, resources/ and content/)");
    app.add_option("--only", only,
                   "Make only these songs (file names); the database is always written whole");
    app.add_flag("--skip-audio", skipAudio, "Write MIDI, onsets, charts and the database, but render no MP3");
    app.add_option("--soundfont", tools.soundFont, "General MIDI sound font for FluidSynth");
    std::string describe;
    app.add_option("--describe", describe,
                   "Print one song's bars with where its Easy and Hard notes fall, and exit");
    // Returns from main by itself on --help or a bad argument.
    CLI11_PARSE(app, argc, argv);

    const fs::path base(root);
    const Destinations d{base / "tools/songmaker/out", base / "resources/Audio/Songs",
                         base / "resources/GameDatabase", base / "content/Quenby", base / "content/Ravlune"};
    const std::vector<SongPlan> plans = AllSongs();

    // Every plan is checked before anything is written, even with --only. File names must be
    // unique as well as ids, because the output files are named after them.
    std::set<std::string> ids, stems;
    for (const SongPlan& plan : plans) {
        const std::string problem = CheckDatabaseFields(plan);
        if (!problem.empty() || !ids.insert(plan.id).second || !stems.insert(plan.fileName).second) {
            // The joined string is a temporary that lives until the end of this full expression,
            // so its pointer stays valid for the call.
            std::fprintf(stderr, "songmaker: %s\n",
                         problem.empty() ? ("duplicate song " + plan.id).c_str() : problem.c_str());
            return 2;
        }
    }
    // Comes before the work directory is made, so describing a song leaves nothing to tidy up.
    if (!describe.empty()) {
        for (const SongPlan& plan : plans)
            if (plan.fileName == describe) {
                Describe(plan);
                return 0;
            }
        std::fprintf(stderr, "songmaker: no song with file name %s\n", describe.c_str());
        return 2;
    }
    // A mistyped name stops the run here with status 2, before any song is made; failures during
    // the work itself give 1.
    for (const std::string& name : only)
        if (!stems.count(name)) {
            std::fprintf(stderr, "songmaker: no song with file name %s\n", name.c_str());
            return 2;
        }

    // mkdtemp fills in the X's in place, so this must be a writable array, and it must outlive
    // work, which points into it.
    char pattern[] = "/tmp/songmaker-XXXXXX";
    const char* work = ::mkdtemp(pattern);
    if (work == nullptr) {
        std::perror("songmaker: mkdtemp");
        return 1;
    }
    bool ok = true;
    for (const SongPlan& plan : plans) {
        if (!only.empty() && std::find(only.begin(), only.end(), plan.fileName) == only.end()) continue;
        // MakeSong stands on the left of && so that it still runs after an earlier failure: one
        // bad song does not stop the others, but the exit status remembers it.
        ok = MakeSong(plan, d, !skipAudio, tools, work) && ok;
    }
    std::string error;
    // Uses all plans, not just the selected ones, so a run with --only does not drop the other
    // songs from the database.
    if (!Write(d.database / "SongCSVDatabase.csv", DatabaseText(plans), error)) {
        std::fprintf(stderr, "songmaker: %s\n", error.c_str());
        ok = false;
    }
    std::error_code ec;
    // The error code is ignored: a leftover work directory does not turn a good run into a failed
    // one.
    fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
