// The player's own songs by hand, in a window: boots the game as it starts, and then taps as a
// player would (mouse clicks through the window's event queue): the menu's own-songs entry, a
// folder of the music browser, an MP3 in it; watches the analysis percentages and plays the level
// made from it with the built-in player. A screenshot is taken at each step.
//
//     own_song_viewer --music DIR [--folder NAME] --file NAME.mp3 [--shots PREFIX] [--play-for 8]
//                     [--window 540x960] [--data-dir D]
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../common/ViewerEngine.h"
#include "autoplay/Autoplay.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "meta/profile/Profile.h"
#include "screens/analyze/AnalyzeUI.h"
#include "screens/browser/BrowserItemLinker.h"
#include "screens/browser/BrowserUI.h"
#include "screens/browser/LocalSongLinker.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"

namespace {

// A left click at the middle of `rect`, as the window's mouse gives it: down now, up next frame.
struct Clicker {
    // Frames left until the button is released; zero or less means no release is due.
    int upIn = -1;
    engine::Vec2 at{};
    // The rectangle must not be null. Its middle is stored in at, so the release lands on the same
    // point even if the control has moved by then: x 100 and width 80 give 140.
    void Click(const engine::UIRect* rect) {
        engine::RectF r = rect->PixelRect();
        at = {r.x + r.w / 2, r.y + r.h / 2};
        Push(SDL_MOUSEBUTTONDOWN);
        // Frame() runs at the top of each pass, before the step that clicks. The next pass
        // therefore counts 2 down to 1 and the one after reaches 0 and releases, so the button
        // stays down for two RunFrame calls.
        upIn = 2;
    }
    void Frame() {
        if (upIn > 0 && --upIn == 0) Push(SDL_MOUSEBUTTONUP);
    }
    void Push(Uint32 type) const {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        e.button.clicks = 1;
        // SDL copies the event into its queue, so the local one may go out of scope here.
        SDL_PushEvent(&e);
    }
};

// Looks for an exact match of FileName and returns the first, or null while the browser is not
// there or does not list it. Callers ask again each frame instead of keeping the pointer, as the
// entries change with the folder.
BrowserItemLinker* EntryNamed(const std::string& name) {
    BrowserUI* browser = BrowserUI::Instance();
    if (!browser) return nullptr;
    for (engine::GameObject* e : browser->Entries())
        if (auto* item = e->GetComponent<BrowserItemLinker>(); item && item->FileName == name) return item;
    return nullptr;
}

// A box that is already closing counts as gone, so a step waiting for no box can go on while it
// still closes.
MessageBoxUI* OpenBox() {
    MessageBoxManager* manager = MessageBoxManager::Instance();
    if (!manager) return nullptr;
    for (auto& box : manager->loadedMsgBoxes)
        if (MessageBoxUI* b = box.Get(); b && !b->IsClosing()) return b;
    return nullptr;
}

}  // namespace

// Runs a small state machine: each pass releases a due click, lets the current step look at the
// game and perhaps act, then runs one frame. The exit code starts at 1 and becomes 0 only where a
// step reaches its intended end, so running out of frames or a stopped engine counts as failure.
int main(int argc, char** argv) {
    CLI::App app{"Ravlune own songs viewer"};
    std::string music, folder, file, shots = "own", window = "540x960", dataDir;
    double playFor = 8;
    long long frames = 60 * 120;
    app.add_option("--music", music, "The music folder the browser shows")->required();
    app.add_option("--folder", folder, "The folder to open first, below the root (\"Albums/Live\")");
    app.add_option("--file", file, "The MP3 to tap")->required();
    app.add_option("--shots", shots, "Screenshots go to PREFIX-<step>.png");
    app.add_option("--play-for", playFor, "Seconds of the level before its screenshot");
    app.add_option("--window", window, "WIDTHxHEIGHT");
    app.add_option("--data-dir", dataDir, "The persistent data folder");
    app.add_option("--frames", frames, "Give up after N frames");
    bool scan = false;
    app.add_flag("--scan", scan, "Tap \"Find all MP3s\" instead, and show what it finds");
    CLI11_PARSE(app, argc, argv);

    engine::EngineConfig c;
    if (int code = viewer::Configure(window, false, c)) return code;
    if (int code = viewer::StartEngine(c, dataDir)) return code;
    // The root is stored with a slash at its end, so "/music" becomes "/music/" and "/music/"
    // stays as it is.
    engine::Settings::SetString(BrowserUI::kStorageRootSetting, music.back() == '/' ? music : music + "/");
    {
        // A returning player (a first start goes straight into the tutorial, not the menu).
        ProfileContext context;
        // Asked of the engine, which is already started, because --data-dir may have been left
        // empty.
        context.dataFolder = engine::Platform::PersistentDataPath();
        ::Profile profile(context);
        // A profile that can be read is left untouched. A new one has to be saved before the boot
        // scene loads, since that is when the game starts with it.
        if (!profile.Decode()) {
            profile.SetDefault();
            profile.DefaultShopStorage();
            profile.IsFirstTime = false;
            profile.Save();
        }
    }
    if (int code = viewer::LoadBootScene()) return code;

    // The folders to tap on the way, one per level.
    std::vector<std::string> path;
    // Splits at slashes and drops empty parts. "Albums/Live" has 11 characters: end is 6 and gives
    // "Albums", start moves to 7, end becomes 11 and gives "Live", then start is 12 and the loop
    // stops. An empty folder leaves the path empty.
    for (std::size_t start = 0; !folder.empty() && start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) path.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    std::size_t nextFolder = 0;
    enum class Step { Menu, Browser, Folder, Scanning, Analysing, Level, Error, Done } step = Step::Menu;
    Clicker clicker;
    // Start of the wait in progress, or -1 when none is running; all steps share it.
    double since = -1;
    bool analysisShot = false;
    int code = 1;
    auto shot = [&](const char* name) {
        engine::Engine::RequestScreenshot(shots + "-" + name + ".png");
        std::printf("screenshot %s-%s.png\n", shots.c_str(), name);
    };
    for (long long i = 0; i < frames && step != Step::Done; ++i) {
        clicker.Frame();
        const double now = engine::Time::RealtimeSinceStartup();
        // The first call starts the clock, and the call that returns true clears it for the next
        // wait. Asked first at 10.0 for 1.5 seconds, it is true on the first frame at or after
        // 11.5. The steps put it last in their conditions, so that the clock does not start before
        // the rest holds.
        auto waited = [&](double seconds) {
            if (since < 0) since = now;
            if (now - since < seconds) return false;
            since = -1;
            return true;
        };
        switch (step) {
            case Step::Menu: {
                auto* entry = engine::World::FindObjectOfType<LocalSongLinker>();
                if (entry && MenuUI::Instance() && waited(1.5)) {
                    shot("menu");
                    clicker.Click(entry->GetComponent<engine::UIRect>());
                    step = Step::Browser;
                }
                break;
            }
            case Step::Browser:
                if (BrowserUI::Instance() && waited(0.8)) {
                    shot("browser");
                    step = scan ? Step::Scanning : Step::Folder;
                    if (scan)
                        clicker.Click(BrowserUI::Instance()->ScanButton->GetComponent<engine::UIRect>());
                }
                break;
            case Step::Scanning: {
                // The box while the search runs, then the list it found.
                static bool boxShot = false;
                if (!boxShot && OpenBox() && waited(0.5)) {
                    shot("scanning");
                    boxShot = true;
                }
                // The list's picture needs the box's picture first, then the search finished and
                // the box gone; that completes a --scan run.
                if (boxShot && BrowserUI::Instance() && !BrowserUI::Instance()->Scanning() && !OpenBox() &&
                    waited(0.8)) {
                    shot("scan");
                    code = 0;
                    step = Step::Done;
                }
                break;
            }
            case Step::Folder: {
                // Goes through the folders in order and then the file. For "Albums/Live"
                // nextFolder 0 wants "Albums", 1 wants "Live", and 2, the size of the path, wants
                // the MP3.
                const std::string want = nextFolder < path.size() ? path[nextFolder] : file;
                BrowserItemLinker* target = EntryNamed(want);
                if (target && waited(0.8)) {
                    // Nothing is taken at index 0, where the browser still shows the root that the
                    // Browser step has just pictured.
                    if (nextFolder > 0) shot(nextFolder == path.size() ? "folder" : "folder-1");
                    clicker.Click(target->GetComponent<engine::UIRect>());
                    // Compares the index before it is raised, so only the tap on the file itself
                    // moves on to the analysis.
                    if (nextFolder++ == path.size()) step = Step::Analysing;
                } else if (!target && waited(5)) {
                    // The exit code is still 1 here, so a missing entry ends the run as a failure.
                    std::fprintf(stderr, "no entry \"%s\" in the browser\n", want.c_str());
                    step = Step::Done;
                }
                break;
            }
            case Step::Analysing: {
                AnalyzeUI* screen = engine::World::FindObjectOfType<AnalyzeUI>();
                if (screen && !analysisShot && screen->progress) {
                    const std::string& text = screen->progress->text;
                    // atoi stops at the percent sign, so "45%" gives 45; a text without the sign
                    // gives -1 and falls outside the range below.
                    int percent = text.back() == '%' ? std::atoi(text.c_str()) : -1;
                    // One picture from the middle of the analysis is enough. If the number jumps
                    // from 15 to 95, none is taken and the run goes on all the same.
                    if (percent >= 20 && percent < 90) {
                        shot("analysis");
                        analysisShot = true;
                    }
                }
                if (screen && screen->CurrentPhase() == AnalyzeUI::Phase::Failed && OpenBox())
                    step = Step::Error;
                // The step changes in the same pass, so only one Autoplay is created.
                if (engine::SceneManager::GetActiveScene().name() == "CustomLevel") {
                    engine::World::CreateGameObject("Autoplay")->AddComponent<Autoplay>();
                    step = Step::Level;
                }
                break;
            }
            case Step::Level:
                // No wait is running when this step begins, so playFor counts from its first pass.
                if (waited(playFor)) {
                    shot("level");
                    code = 0;
                    step = Step::Done;
                }
                break;
            case Step::Error:
                if (waited(1.0)) {
                    shot("error");
                    std::printf("error box: %s\n",
                                OpenBox() && OpenBox()->Content ? OpenBox()->Content->text.c_str() : "");
                    // A failed analysis that shows its box is also a result this viewer is meant
                    // to picture, so it exits with 0.
                    code = 0;
                    step = Step::Done;
                }
                break;
            case Step::Done:
                break;
        }
        if (!engine::Engine::RunFrame()) break;
    }
    engine::Engine::RunFrame();  // the last screenshot is drawn
    engine::Engine::Shutdown();
    return code;
}
