/*
 * Builds the scheduler templates in memory and writes to disk only in a separate step. GenerateAll
 * reads the database, then loads, rates and authors each song in turn, collecting file texts,
 * errors and summary lines in one Generated. Its file list has the form WriteAll takes, and
 * StrayTemplates compares the same list with what is on disk. A song that fails is noted and
 * skipped, so the errors tell whether the list is complete.
 */
#include "LevelGen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ModifierPlan.h"
#include "SecondTimeline.h"
#include "SongSource.h"
#include "TemplateJson.h"
#include "TimelineAuthor.h"

namespace levelgen {
namespace {

std::string Fixed(double v, int digits) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << v;
    return out.str();
}

}  // namespace

// The result is the share of the other ranked songs that come earlier: with five ranked songs, two
// of them earlier, it is 2/4 = 0.5. With fewer than two ranked songs it is 0, which avoids
// dividing by zero.
double Difficulty(const SongRow& row, const std::vector<SongRow>& all) {
    if (row.hidden) return 0.5;
    int before = 0, ranked = 0;
    for (const SongRow& r : all) {
        if (r.hidden || r.sceneName == kTutorialScene) continue;
        ++ranked;
        before += r.order < row.order ? 1 : 0;
    }
    return ranked > 1 ? static_cast<double>(before) / (ranked - 1) : 0.0;
}

// Unlike Difficulty, this still counts the tutorial scene if it is marked hard.
double HardDifficulty(const SongRow& row, const std::vector<SongRow>& all) {
    int before = 0, ranked = 0;
    for (const SongRow& r : all) {
        if (!r.isHard || r.hidden) continue;
        ++ranked;
        before += r.order < row.order ? 1 : 0;
    }
    return ranked > 1 ? static_cast<double>(before) / (ranked - 1) : 0.0;
}

std::string TemplatePath(const std::string& scene) {
    return "resources/SongData/" + scene + "/" + scene + " BeatsController.json";
}

Generated GenerateAll(const std::string& root) {
    Generated g;
    std::ifstream db(root + "/resources/GameDatabase/SongCSVDatabase.csv", std::ios::binary);
    if (!db) {
        g.errors.push_back("no song database at resources/GameDatabase/SongCSVDatabase.csv");
        // The result holds no files here, so StrayTemplates would report every template on disk.
        return g;
    }
    std::string text((std::istreambuf_iterator<char>(db)), {});
    const std::vector<SongRow> rows = ReadDatabase(text, g.errors);
    for (const SongRow& row : rows) {
        std::string error;
        auto music = LoadSongMusic(root, row, error);
        if (!music) {
            g.errors.push_back(error);
            continue;
        }
        SchedulerTemplate t;
        t.tempo = WrittenTempo(*music);
        const double difficulty = Difficulty(row, rows);
        try {
            t.timeline = AuthorTimeline(
                *music, row.sceneName == kTutorialScene ? TimelineStyle::Tutorial : TimelineStyle::Standard,
                difficulty);
        } catch (const std::exception& e) {
            // An exception costs only this song; its template isn't added to files, so a copy on
            // disk then counts as stray.
            g.errors.push_back("song " + row.id + ": " + e.what());
            continue;
        }
        t.automated = false;
        g.files.push_back({TemplatePath(row.sceneName), ToTemplateJson(t)});
        std::string line = row.sceneName + " " + row.id + ": timeline, difficulty " + Fixed(difficulty, 2) +
                           ", " + std::to_string(music->notes.size()) + " Easy notes, " +
                           std::to_string(music->sections.size()) + " sections, " + Fixed(music->bpm, 1) +
                           " BPM" + (music->constantTempo ? "" : " (changes tempo: written in seconds)") +
                           ", " + std::to_string(t.timeline.size()) + " rows";
        if (row.isHard) {
            // Hard songs also get a second timeline, harder down the list of hard songs.
            SecondTimeline second = AuthorSecondTimeline(*music, HardDifficulty(row, rows));
            if (second.notes.empty()) {
                // The first timeline, pushed above, stays in files even when this error is added.
                g.errors.push_back("song " + row.id + " is hard but has no break for a second timeline");
            } else {
                g.files.push_back({SecondTemplatePath(row.sceneName), ToSecondTemplateJson(second)});
                line += ", a second timeline of " + std::to_string(second.notes.size()) + " notes";
            }
        }
        g.summary.push_back(line);
    }
    SchedulerTemplate own;
    // The own-song level doesn't depend on the database rows and carries modifiers in place of an
    // authored timeline.
    own.automated = true;
    own.modifiers = PlanOwnSongModifiers();
    g.files.push_back({TemplatePath(kOwnSongScene), ToTemplateJson(own)});
    g.summary.push_back(std::string(kOwnSongScene) + ": automated, " + std::to_string(own.modifiers.size()) +
                        " modifiers up to note " + std::to_string(kOwnSongNotes));
    return g;
}

std::vector<std::string> StrayTemplates(const std::string& root, const Generated& g) {
    namespace fs = std::filesystem;
    std::vector<std::string> stray;
    std::error_code ec;
    // A missing folder sets ec, so the loop doesn't run and the list is empty.
    for (fs::recursive_directory_iterator it(fs::path(root) / "resources/SongData", ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file() || name.find("BeatsController") == std::string::npos) continue;
        // Forward slashes and a path relative to the root match the form of OutputFile::path.
        const std::string rel = fs::relative(it->path(), root).generic_string();
        bool made = false;
        for (const OutputFile& f : g.files) made = made || f.path == rel;
        if (!made) stray.push_back(rel);
    }
    std::sort(stray.begin(), stray.end());
    return stray;
}

// Stops at the first failure, leaving the files before it already replaced.
bool WriteAll(const std::string& root, const std::vector<OutputFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    for (const OutputFile& f : files) {
        fs::path path = fs::path(root) / f.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        fs::path temp = path;
        // The temporary file sits beside its target, so the rename does not have to cross file
        // systems.
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << f.text;
            // Flushing brings a late write error to light before the check, and the end of the
            // scope closes the stream before the rename.
            out.flush();
            if (!out) {
                error = "cannot write " + temp.string();
                return false;
            }
        }
        fs::rename(temp, path, ec);
        if (ec) {
            error = "cannot rename " + temp.string() + ": " + ec.message();
            // This reuses ec, so the message has to be built first.
            fs::remove(temp, ec);
            return false;
        }
    }
    return true;
}

}  // namespace levelgen
