#include "LevelGen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ModifierPlan.h"
#include "SongSource.h"
#include "TemplateJson.h"
#include "TimelineAuthor.h"

namespace levelgen {
namespace {

bool IsTimelineScene(const std::string& scene) {
    for (const char* s : kTimelineScenes)
        if (scene == s) return true;
    return false;
}

std::string Fixed(double v, int digits) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(digits);
    out << v;
    return out.str();
}

}  // namespace

std::string TemplatePath(const std::string& scene) {
    return "resources/SongData/" + scene + "/" + scene + " BeatsController.json";
}

Generated GenerateAll(const std::string& root) {
    Generated g;
    std::ifstream db(root + "/resources/GameDatabase/SongCSVDatabase.csv", std::ios::binary);
    if (!db) {
        g.errors.push_back("no song database at resources/GameDatabase/SongCSVDatabase.csv");
        return g;
    }
    std::string text((std::istreambuf_iterator<char>(db)), {});
    for (const SongRow& row : ReadDatabase(text, g.errors)) {
        std::string error;
        auto music = LoadSongMusic(root, row, error);
        if (!music) {
            g.errors.push_back(error);
            continue;
        }
        SchedulerTemplate t;
        t.tempo = music->bpm;
        bool timeline = IsTimelineScene(row.sceneName) && music->constantTempo;
        if (IsTimelineScene(row.sceneName) && !music->constantTempo)
            g.errors.push_back("song " + row.id + " changes tempo, so it is played automated");
        try {
            if (timeline)
                t.timeline =
                    AuthorTimeline(*music, row.sceneName == kTutorialScene ? TimelineStyle::Tutorial
                                                                           : TimelineStyle::Standard);
            else
                t.modifiers = PlanSongModifiers(*music, row.isHard);
        } catch (const std::exception& e) {
            g.errors.push_back("song " + row.id + ": " + e.what());
            continue;
        }
        t.automated = !timeline;
        g.files.push_back({TemplatePath(row.sceneName), ToTemplateJson(t)});
        std::string line = row.sceneName + " " + row.id + ": " + (timeline ? "timeline" : "automated") +
                           ", " + std::to_string(music->notes.size()) + " Easy notes, " +
                           std::to_string(music->sections.size()) + " sections, " + Fixed(music->bpm, 1) +
                           " BPM, ";
        line += timeline ? std::to_string(t.timeline.size()) + " rows"
                         : std::to_string(t.modifiers.size()) + " modifiers";
        g.summary.push_back(line);
    }
    SchedulerTemplate own;
    own.automated = true;
    own.modifiers = PlanOwnSongModifiers();
    g.files.push_back({TemplatePath(kOwnSongScene), ToTemplateJson(own)});
    g.summary.push_back(std::string(kOwnSongScene) + ": automated, " + std::to_string(own.modifiers.size()) +
                        " modifiers up to note " + std::to_string(kOwnSongNotes));
    return g;
}

bool WriteAll(const std::string& root, const std::vector<OutputFile>& files, std::string& error) {
    namespace fs = std::filesystem;
    for (const OutputFile& f : files) {
        fs::path path = fs::path(root) / f.path;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        fs::path temp = path;
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << f.text;
            out.flush();
            if (!out) {
                error = "cannot write " + temp.string();
                return false;
            }
        }
        fs::rename(temp, path, ec);
        if (ec) {
            error = "cannot rename " + temp.string() + ": " + ec.message();
            fs::remove(temp, ec);
            return false;
        }
    }
    return true;
}

}  // namespace levelgen
