// The player's own songs: the music browser's search of a storage of 10,000 MP3 files (100 folders
// of 100, beside as many other files and a Trash of 1,000), the folder view of a folder of 2,000
// entries, the whole search in the real browser until its list is built, and how long an import
// takes the first time (decode and analysis) and again (decode, the level from the cache).
// Targets: the search well within a second; the same song imported again starts within 1 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "meta/profile/Profile.h"
#include "screens/analyze/AnalyzeUI.h"
#include "screens/browser/BrowserUI.h"
#include "screens/browser/MusicFolder.h"
#include "screens/browser/OwnSongImport.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Storage {
    fs::path root = engine::testkit::MakeTempDir("ravlune-bench-music");
    Storage() {
        for (int folder = 0; folder < 100; ++folder) {
            fs::path dir = root / ("Artist " + std::to_string(folder)) / "Album";
            fs::create_directories(dir);
            for (int i = 0; i < 100; ++i) {
                std::ofstream(dir / ("track " + std::to_string(i) + ".mp3")) << "ID3";
                std::ofstream(dir / ("cover " + std::to_string(i) + ".jpg")) << "x";
            }
        }
        fs::create_directories(root / "Trash");
        for (int i = 0; i < 1000; ++i) std::ofstream(root / "Trash" / (std::to_string(i) + ".mp3")) << "ID3";
        fs::create_directories(root / "Flat");
        for (int i = 0; i < 2000; ++i) std::ofstream(root / "Flat" / (std::to_string(i) + ".mp3")) << "ID3";
    }
    ~Storage() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Storage& TheStorage() {
    static Storage storage;
    return storage;
}

void BM_SearchTenThousandFiles(benchmark::State& state) {
    const std::string root = TheStorage().root.string() + "/";
    std::size_t found = 0;
    for (auto _ : state) found = Ravlune::Browser::FindMp3Files(root).size();
    state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchTenThousandFiles)->Unit(benchmark::kMillisecond);

void BM_ListFolderOf2000(benchmark::State& state) {
    const std::string root = TheStorage().root.string();
    std::size_t found = 0;
    for (auto _ : state) found = Ravlune::Browser::ListFolder(root + "/Flat", root).files.size();
    state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_ListFolderOf2000)->Unit(benchmark::kMillisecond);

engine::testkit::HarnessOptions Options() {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    return o;
}

void ReturningPlayer(const std::string& dataDir) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    profile.Save();
}

bool BootToMenu(engine::testkit::Harness& h) {
    ReturningPlayer(h.DataDir());
    if (!engine::SceneManager::LoadSceneNow("Boot").empty()) return false;
    return h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "Menu"; }, 900);
}

// The real browser: the search button tapped, until every found file has its entry.
void BM_BrowserSearchUntilListed(benchmark::State& state) {
    engine::testkit::Harness h(Options());
    if (!BootToMenu(h)) return state.SkipWithError("the game did not reach its menu");
    engine::Settings::SetString(BrowserUI::kStorageRootSetting, TheStorage().root.string() + "/");
    engine::SceneManager::LoadSceneAsync(BrowserUI::kSceneName, engine::LoadSceneMode::Additive);
    h.StepUntil([] { return BrowserUI::Instance() != nullptr; }, 120);
    h.Step(3);
    std::size_t entries = 0;
    for (auto _ : state) {
        BrowserUI* browser = BrowserUI::Instance();
        if (!browser) return state.SkipWithError("no browser");
        browser->ScanForFiles();
        h.Step(61);  // the box's one-second wait is game time, not measured
        const auto start = Clock::now();
        h.StepUntil([&] { return !browser->Scanning(); }, std::chrono::seconds(120));
        h.Step();  // the entries start
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        entries = browser->Entries().size();
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BrowserSearchUntilListed)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From the tap that imports until the own-song level is loaded, without the screen's fixed
// 1.2 s opening pause (game time). range(0): 0 the first import, 1 the same audio again.
void BM_ImportUntilTheLevelStarts(benchmark::State& state) {
    const bool again = state.range(0) == 1;
    engine::testkit::Harness h(Options());
    if (!BootToMenu(h)) return state.SkipWithError("the game did not reach its menu");
    const std::string song = h.DataDir() + "/My Long Song.mp3";
    fs::copy_file(std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Songs/tidalrush.mp3", song);
    auto importOnce = [&] {
        std::error_code ec;
        if (!again) fs::remove_all(h.DataDir() + "/OwnSongLevels", ec);  // analysed afresh each time
        Ravlune::OwnSongs::ImportSong(song);
        h.StepUntil([] { return engine::World::FindObjectOfType<AnalyzeUI>() != nullptr; }, 60);
        h.Step(73);  // the opening pause
        const auto start = Clock::now();
        h.StepUntil(
            [] {
                return engine::SceneManager::GetActiveScene().name() == "CustomLevel" &&
                       !engine::World::FindObjectOfType<AnalyzeUI>();
            },
            std::chrono::seconds(300));
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (again) importOnce();  // the first import fills the cache
    for (auto _ : state) state.SetIterationTime(importOnce());
}
BENCHMARK(BM_ImportUntilTheLevelStarts)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
