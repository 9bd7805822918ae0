// The game's command line: plays the game in a window (or headless), and offers the tools
// subcommands that run the game's own code paths on a file.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ChartCommands.h"
#include "DecodeCommand.h"
#include "ResourceFolder.h"
#include "autoplay/AutoplayDirector.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "songs/download/ContentSettings.h"
#include "songs/download/DownloadDataHelper.h"
#include "songs/download/HttpTransfer.h"

#ifndef RAVLUNE_RESOURCE_DIR
// Used when the build names no folder; ChooseResources passes it on as the build tree's candidate.
#define RAVLUNE_RESOURCE_DIR "resources"
#endif
// Where an install puts the resources, seen from the installed binary's folder (set by the install
// rules; empty: no installed copy is looked for).
#ifndef RAVLUNE_INSTALLED_RESOURCES
#define RAVLUNE_INSTALLED_RESOURCES ""
#endif

namespace {

// Filled by the option parser in main and then only read. The defaults double as "not given": an
// empty string, or a number that the option's own check would refuse on the command line.
struct Options {
    bool headless = false;
    // Negative means no limit was given; 0 is a real value and runs no frame at all.
    long long frames = -1;
    std::string dataDir;
    long long seed = -1;
    std::string screenshot;
    std::string logFile;
    std::string window = "540x960";
    std::string resources;
    bool autoplay = false;
    bool still = false;
    std::string song = "sg01-firstlight";
    std::string own;
    std::string result;
    std::string contentUrl;
    // 0 lies outside the accepted range of 1 to 2.6, so it can only mean that no speed was asked
    // for.
    float speed = 0;
    std::string revive = "decline";
    std::string theme;
    float screenshotAt = -1;
};

// Gathers the candidate folders and leaves the choice to FindResourceFolder. The environment
// variable is copied only when it is set, because a std::string must not be built from a null
// pointer.
ResourceFolder ChooseResources(const Options& o, const char* argv0) {
    ResourceFolderInputs in;
    in.flag = o.resources;
    if (const char* env = std::getenv("RAVLUNE_RESOURCES")) in.environment = env;
    in.executable = RunningExecutable(argv0);
    in.installedRelative = RAVLUNE_INSTALLED_RESOURCES;
    in.buildTree = RAVLUNE_RESOURCE_DIR;
    return FindResourceFolder(in);
}

// Both numbers must be read and lie within 100 to 8192. "540x960" passes, while "540" yields one
// number and fails. The outputs may already be changed when this returns false, so the caller must
// not use them then.
bool ParseWindow(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w >= 100 && h >= 100 && w <= 8192 && h <= 8192;
}

// Runs one session from start-up to exit code. Bad window sizes and a missing display give 2, and
// a failed start gives 1. Once Engine::Init has succeeded, each way out goes through
// Engine::Shutdown, and a new early return below that point has to do the same.
int Play(const Options& o, const char* argv0) {
    engine::log::Init(o.logFile);
    engine::EngineConfig c;
    c.headless = o.headless;
    if (!ParseWindow(o.window, c.width, c.height)) {
        std::fprintf(stderr, "--window expects WIDTHxHEIGHT, for example 540x960\n");
        return 2;
    }
    // A headless run needs no display and skips this check.
    if (!c.headless && !engine::DisplayAvailable()) {
        std::fprintf(stderr,
                     "No display is available, so no window can open.\n"
                     "Run the game headless instead, for example:\n"
                     "  ravlune --headless --frames 600 --screenshot shot.png\n"
                     "or start it under a virtual display: xvfb-run -s '-screen 0 1080x1920x24' ravlune\n");
        return 2;
    }
    c.dataDir = o.dataDir;
    const ResourceFolder resources = ChooseResources(o, argv0);
    c.resourceDir = resources.path;
    engine::log::Info("Resources: " + resources.path + " (" + resources.reason + ")");
    // The separate seedGiven mark lets 0 count as a chosen seed.
    if (o.seed >= 0) {
        c.seed = static_cast<std::uint64_t>(o.seed);
        c.seedGiven = true;
    }
    std::string error;
    if (!engine::Engine::Init(c, error)) {
        std::fprintf(stderr, "The game could not start: %s\n", error.c_str());
        return 1;
    }
    engine::GraphicsSystem::Install();
    auto build = engine::SceneManager::BuildList();
    // The first entry of the list is the starting scene, and calling front() on an empty list
    // would be undefined.
    if (build.empty()) {
        std::fprintf(stderr, "No scenes found in %s (scenes/build.json)\n", c.resourceDir.c_str());
        engine::Engine::Shutdown();
        return 1;
    }
    std::string err = engine::SceneManager::LoadSceneNow(build.front());
    if (!err.empty()) {
        std::fprintf(stderr, "The first scene could not be loaded: %s\n", err.c_str());
        engine::Engine::Shutdown();
        return 1;
    }
    // Stays null without --autoplay, and the code below tests it for that. Play never deletes it,
    // and reads it for the last time before the engine shuts down.
    AutoplayDirector* director = nullptr;
    if (o.autoplay) {
        engine::GameObject* go = engine::World::CreateGameObject("AutoplayDirector");
        director = go->AddComponent<AutoplayDirector>();
        director->songId = o.song;
        // Own songs are known by their full path (the profile and the menu list them so).
        if (!o.own.empty()) director->ownSong = std::filesystem::absolute(o.own).lexically_normal().string();
        director->resultPath = o.result;
        director->speed = o.speed;
        director->revive = o.revive;
        director->theme = o.theme;
        director->still = o.still;
        // The picture is the director's to take: mid-run, or the results as the run ends.
        director->screenshotAt = o.screenshotAt;
        director->screenshotPath = o.screenshot;
    }
    // Three cases follow. A given number is used as it is. A headless run without one gets 600
    // frames, or 60 * 60 * 20 = 72000 with the autoplay. A windowed run without one stays
    // negative, and its loop ends only when RunFrame returns false.
    long long frames = o.frames;
    // A headless run always ends: a short look, or a whole song (20 minutes at most) with the autoplay.
    if (frames < 0 && c.headless) frames = o.autoplay ? 60LL * 60 * 20 : 600;
    // A headless frame takes no real time, but a download does: while one is in progress the loop
    // keeps to real time, and those frames do not count against the autoplay's bound (its
    // time-out ends a stalled transfer).
    const bool boundIsTheSong = o.frames < 0 && o.autoplay;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        // The last of a given number of frames, unless the director takes the picture mid-run.
        const bool lastFrameShot = !director || (o.frames >= 0 && o.screenshotAt < 0);
        // Requested before RunFrame so that the frame about to run is the one captured: with 600
        // frames, that is the one with i at 599. When the director takes the picture instead, this
        // stays out of its way. The loop's step back below happens only in runs where this
        // condition is false, so the request is not repeated.
        if (lastFrameShot && !o.screenshot.empty() && frames >= 0 && i == frames - 1)
            engine::Engine::RequestScreenshot(o.screenshot);
        // Taken before the frame so that the pacing below waits only for what is left of its time
        // slot. A frame that took 5 ms sleeps for about 11.7 ms, and one longer than 16.667 ms
        // does not wait.
        const auto frameStart = std::chrono::steady_clock::now();
        // An own song's import and analysis run on worker threads: the same real-time pacing.
        const bool downloading =
            (DownloadDataHelper::Instance && DownloadDataHelper::Instance->TransfersInProgress() > 0) ||
            (director && director->WaitingForWorkers());
        if (!engine::Engine::RunFrame()) break;
        // The downloading state was sampled before the frame ran, so a transfer that ended during
        // the frame still has that frame paced.
        if (c.headless && downloading) {
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
            if (boundIsTheSong) --i;
        }
    }
    // With no screenshot asked for, there is nothing that can fail here.
    bool shotOk = o.screenshot.empty() || engine::Engine::LastScreenshotOk();
    int code = shotOk ? 0 : 1;
    // An unfinished autoplay gives 1, and a finished one with a non-zero code passes on its own. A
    // finished one with code 0 leaves the screenshot's result standing, so a good run whose
    // picture failed still returns 1.
    if (director) {
        if (!director->Finished()) {
            std::fprintf(stderr, "The autoplay did not reach the end of the song within %lld frames\n",
                         frames);
            code = 1;
        } else if (director->ExitCode() != 0) {
            code = director->ExitCode();
        }
    }
    // Comes after the last use of the director, which lives in the engine's world.
    engine::Engine::Shutdown();
    return code;
}

}  // namespace

// Declares the options, parses them, then runs either one subcommand or the game. The parser
// writes through references into the locals declared here, so they must exist before parsing and
// outlive it. Subcommands return before Play, and so never start the engine.
int main(int argc, char** argv) {
    CLI::App app{"Ravlune — a rhythm game"};
    Options o;
    app.add_flag("--headless", o.headless, "Run without a window or audio device, with a fixed frame time");
    app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir, "The persistent data folder (default $XDG_DATA_HOME/ravlune)");
    app.add_option("--seed", o.seed, "Seed of the game's random numbers")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", o.screenshot, "Draw the last frame to this PNG file");
    app.add_option("--log", o.logFile, "Also write the log to this file");
    app.add_option("--window", o.window, "Window size WIDTHxHEIGHT (default 540x960)");
    app.add_option("--resources", o.resources,
                   "The game's resource folder (default: the installed copy, else the source tree)");
    // The pointer is kept so that options which make sense only with the autoplay can require it;
    // the parser then refuses them when the flag is absent.
    auto* autoplayFlag =
        app.add_flag("--autoplay", o.autoplay, "Let the built-in player play a song and report the result");
    app.add_flag("--autoplay-still", o.still,
                 "With --autoplay: the player starts the run and never moves (how soon a level ends a "
                 "player who does nothing)")
        ->needs(autoplayFlag);
    app.add_option("--song", o.song, "The song the autoplay plays (a song id of the database)");
    app.add_option("--own", o.own,
                   "The autoplay plays this MP3 as the player's own song: imported, analysed and "
                   "generated as the music browser does it")
        ->check(CLI::ExistingFile)
        ->needs(autoplayFlag);
    app.add_option("--result", o.result, "Write the autoplay's result to this JSON file");
    app.add_option(
        "--content-url", o.contentUrl,
        "The content server's base address for this run, e.g. http://127.0.0.1:8080/ (default: the "
        "setting ContentBaseUrl)");
    app.add_option("--speed", o.speed,
                   "The autoplay plays at this speed scale (1 to 2.6), as endless mode would")
        ->check(CLI::Range(1.0f, 2.6f));
    app.add_option("--revive", o.revive,
                   "What the autoplay does on the revive screen: gems, ad or decline (default decline)")
        ->check(CLI::IsMember({"gems", "ad", "decline"}))
        ->needs(autoplayFlag);
    app.add_option("--theme", o.theme,
                   "The autoplay's stage shows this theme of the shop (e.g. tm04-paperdunes)")
        ->needs(autoplayFlag);
    // Looked up by name, so --screenshot has to be registered before this point; get_option throws
    // for an unknown name.
    auto* screenshotOption = app.get_option("--screenshot");
    app.add_option(
           "--screenshot-at", o.screenshotAt,
           "With --autoplay: take the --screenshot this many seconds into the run instead of at the end")
        ->check(CLI::NonNegativeNumber)
        ->needs(autoplayFlag)
        ->needs(screenshotOption);

    std::string decodeFile, decodeWav;
    auto* decode = app.add_subcommand("decode", "Decode an MP3 with the game's decoder and report it");
    decode->add_option("file", decodeFile, "The MP3 file")->required();
    decode->add_option("--wav", decodeWav, "Write the decoded PCM to this WAV file");

    std::string chartFile, chartTab = "Easy";
    auto* chart = app.add_subcommand("chart", "Print the notes and the tempo of a level chart");
    chart->add_option("file", chartFile, "The chart (.bin)")->required();
    chart->add_option("--tab", chartTab, "The difficulty tab (default Easy)");

    std::string analyzeFile;
    auto* analyze = app.add_subcommand("analyze", "Find the onsets of an MP3 as an own-song level would");
    analyze->add_option("file", analyzeFile, "The MP3 file")->required();
    bool analyzeJson = false;
    analyze->add_flag("--json", analyzeJson,
                      "Write onsets, tempo, its confidence and the level's notes as JSON");

    // On a parse error or a help request, this macro prints the message and returns from main with
    // the parser's exit code.
    CLI11_PARSE(app, argc, argv);
    // A subcommand tests true once it was named on the command line. The log level is raised to
    // warnings for these tools, whose results go to standard output.
    if (*decode || *chart || *analyze) engine::log::Init(o.logFile, engine::log::Level::Warning);
    if (*decode) return RunDecodeCommand(decodeFile, decodeWav);
    if (*chart) return RunChartCommand(chartFile, chartTab);
    if (*analyze) return RunAnalyzeCommand(analyzeFile, analyzeJson);
    // Checked before Play, so an unusable address ends the run with 2 before any window opens. The
    // address is set before the engine starts.
    if (!o.contentUrl.empty()) {
        if (!download::HttpTransfer::IsFetchableUrl(o.contentUrl)) {
            std::fprintf(
                stderr,
                "--content-url expects an http or https address, for example http://127.0.0.1:8080/\n");
            return 2;
        }
        download::SetContentBaseUrlForThisRun(o.contentUrl);
    }
    // Play needs argv[0] to work out where the running executable lies when it looks for the
    // resources.
    return Play(o, argv[0]);
}
