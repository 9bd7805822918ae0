// The main menu with 500 songs in the database: how long it takes to open once the game is warm
// (the catalogue loaded, the player back from a song), and the time of each frame — update and
// drawing on the software renderer — while a finger drags the list up and down.
// Targets: open within 1 s; every scrolling frame within 1/60 s.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "engine/render/Painter.h"
#include "engine/testing/Harness.h"
#include "meta/profile/Profile.h"
#include "screens/menu/MenuUI.h"
#include "screens/songitem/DataLinker.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSongs = 500, kW = 540, kH = 960;

// The shipped resources with a song table of kSongs rows, every lock state among them.
struct BigDatabase {
    std::filesystem::path dir = testkit::MakeTempDir("ravlune-bench-menu");
    BigDatabase() {
        std::filesystem::copy(RAVLUNE_RESOURCE_DIR, dir / "resources",
                              std::filesystem::copy_options::recursive);
        std::ofstream csv(dir / "resources/GameDatabase/SongCSVDatabase.csv", std::ios::trunc);
        csv << "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,"
               "is-hard,progression\n";
        const int states[] = {2, 0, 1, 2, 1, 100};
        for (int i = 0; i < kSongs; ++i) {
            int state = i == 0 ? 2 : states[i % 6];
            csv << "sg" << i << ",Song Number " << i << ",Bench Band " << i % 17 << ",firstlight,.mp3,Song01,"
                << (i % 2 == 0 ? "local" : "bench" + std::to_string(i)) << "," << (state == 1 ? 50 + i : 0)
                << "," << state << "," << i << ",0,0\n";
        }
    }
    ~BigDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct SoftwareTarget {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Painter> painter =
        std::make_unique<Painter>(renderer, RAVLUNE_RESOURCE_DIR "/fonts/DejaVuSans.ttf");
    ~SoftwareTarget() {
        painter.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// A returning player's game, started and on the menu.
struct WarmGame {
    BigDatabase db;
    testkit::Harness h;
    SoftwareTarget target;
    GraphicsSystem& graphics = GraphicsSystem::Install();

    static testkit::HarnessOptions Options(const BigDatabase& db) {
        testkit::HarnessOptions o;
        o.resourceDir = (db.dir / "resources").string();
        o.audio = false;
        return o;
    }
    WarmGame() : h(Options(db)) {
        ProfileContext context;
        context.dataFolder = h.DataDir();
        ::Profile profile(context);
        profile.SetDefault();
        profile.DefaultShopStorage();
        profile.IsFirstTime = false;
        profile.CurrentBGM = "sg0";
        profile.Save();
        SceneManager::LoadSceneNow("Boot");
        h.StepUntil([] { return SceneManager::GetActiveScene().name() == "Menu" && Listed() > 0; }, 900);
    }
    static int Listed() {
        MenuUI* menu = MenuUI::Instance();
        UIRect* content = menu ? menu->ScrollViewContent.Get() : nullptr;
        return content ? content->transform().childCount() : 0;
    }
    void Frame() {
        h.Step();
        graphics.Draw(*target.painter);
    }
};

// From the request to open the menu to its first drawn frame with the whole list.
void BM_MenuOpenWarm(benchmark::State& state) {
    WarmGame g;
    if (WarmGame::Listed() == 0) return state.SkipWithError("the menu did not open");
    double worst = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        SceneManager::LoadSceneAsync("Menu");
        g.Frame();  // the load
        while (WarmGame::Listed() < kSongs * 5 / 6) g.Frame();
        g.Frame();  // the entries start and show
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_s"] = worst;
    state.counters["entries"] = WarmGame::Listed();
}
BENCHMARK(BM_MenuOpenWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame while the list is dragged: a finger goes up and down the list, 12 pixels a frame.
void BM_MenuScrollFrame(benchmark::State& state) {
    WarmGame g;
    if (WarmGame::Listed() == 0) return state.SkipWithError("the menu did not open");
    g.h.Step(5);
    auto* list = MenuUI::Instance()->iPadContent.Get();
    float y = 800, dir = -1;
    g.h.PointerDown({270, y});
    g.Frame();
    std::vector<double> frames;
    for (auto _ : state) {
        y += dir * 12;
        if (y < 300 || y > 850) {
            // Lift the finger and put it down again further along, as a player flicks on.
            g.h.PointerUp({270, y});
            g.Frame();
            y = dir < 0 ? 850 : 300;
            if (list->scrollPosition >= list->MaxScroll() - 1) dir = 1;
            if (list->scrollPosition <= 1) dir = -1;
            y = dir < 0 ? 850 : 300;
            g.h.PointerDown({270, y});
            g.Frame();
        }
        auto t0 = Clock::now();
        g.h.PointerMove({270, y});
        g.Frame();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        frames.push_back(s);
        state.SetIterationTime(s);
    }
    std::sort(frames.begin(), frames.end());
    auto at = [&](double q) {
        return frames[static_cast<std::size_t>(q * static_cast<double>(frames.size() - 1))] * 1000;
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["worst_ms"] = frames.back() * 1000;
    state.counters["over_16.7ms"] = static_cast<double>(
        std::count_if(frames.begin(), frames.end(), [](double s) { return s > 1.0 / 60; }));
    state.counters["scrolled_to"] = list->scrollPosition;
    state.counters["max_scroll"] = list->MaxScroll();
}
BENCHMARK(BM_MenuScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
