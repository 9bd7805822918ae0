// Drawing a whole stage frame with each theme of the shop: the real game booted headless at
// 1080 x 1920 (the phone's size), the tutorial run on screen, the theme built under the
// persistent root; each iteration steps one frame and draws it with the software renderer.
// The window's GPU renderer is faster; this is the upper bound on a machine without one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "engine/testing/Harness.h"
#include "root/Persistent.h"

namespace {

const std::vector<std::string> kThemes = {"Themes/tm01-midnightmountains", "Themes/tm02-coralreef",
                                          "Themes/tm03-aurora", "Themes/tm04-paperdunes"};

void BM_ThemeFrame(benchmark::State& state) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.width = 1080;
    o.height = 1920;
    o.audio = false;
    engine::testkit::Harness h(o);
    engine::GraphicsSystem::Install();
    if (!engine::SceneManager::LoadSceneNow("Boot").empty()) {
        state.SkipWithError("the game does not boot");
        return;
    }
    // A first start goes into the tutorial by itself.
    h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "InGame"; }, 3000);
    engine::Prefab theme = engine::Resources::LoadTemplate(kThemes[static_cast<std::size_t>(state.range(0))]);
    if (!theme || !Persistent::Instance) {
        state.SkipWithError("no theme");
        return;
    }
    Persistent::Instance->BuildTheme(theme);
    h.Step(120);  // the opening palette change ends
    for (auto _ : state) {
        engine::Engine::Headless()->RequestPicture();
        h.Step(1);
    }
    state.SetLabel(kThemes[static_cast<std::size_t>(state.range(0))]);
}
BENCHMARK(BM_ThemeFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
