// A frame with rewarded requests waiting for a video that never comes (fill rate 0): the wait
// polls once per physics step and must allocate nothing per step. Reports the frame's time and
// the heap allocations per frame, to compare with no request waiting.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ads/Mediation.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/ads/AdManager.h"
#include "services/ads/IronSourceServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/DoOnMainThread.h"

namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The counting operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace Lumetra::Quillon::Core;
using Talmer::Services::AdManager;

void BM_FrameWithRewardedRequestsWaiting(benchmark::State& state) {
    const int waiting = static_cast<int>(state.range(0));
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    engine::testkit::Harness h(o);
    engine::Settings::SetFloat(sdk::ads::NetworkSettings::kFillRateKey, 0);
    engine::GameObject* go = engine::World::CreateDormant("Bootstrap", -1, nullptr);
    auto* container =
        static_cast<Bootstrap*>(engine::World::AddDormantComponent(go, Bootstrap::StaticType()));
    Bootstrap::Instance = container;
    container->serviceConfigurations = ServiceConfigurations::Parse(R"({"configs": []})");
    container->RegisterServices(RegisteredServiceTypes(), static_cast<int>(engine::Platform::Code()));
    Bootstrap::GetService<IronSourceService>()->Startup();
    h.Step(2);

    int failed = 0, asked = 0;
    auto request = [&] {
        for (int i = 0; i < waiting; ++i, ++asked)
            AdManager::ShowRewardedAd([] {}, [&] { ++failed; }, {}, {});
    };
    request();
    h.Step(10);
    // Two windows inside the 5 s wait: the first may still see the engine's lists grow, the
    // second shows what a waiting step costs once they have.
    constexpr int kFrames = 100;
    long long start = g_allocations.load();
    h.Step(kFrames);
    long long middle = g_allocations.load();
    h.Step(kFrames);
    long long end = g_allocations.load();
    state.counters["allocs_per_frame_first"] = static_cast<double>(middle - start) / kFrames;
    state.counters["allocs_per_frame_then"] = static_cast<double>(end - middle) / kFrames;

    for (auto _ : state) {
        if (failed == asked) request();  // the requests gave up: wait again
        h.Step();
    }
    sdk::ads::Mediation::Shutdown();
    DoOnMainThread::RunQueued();
    Bootstrap::Instance = nullptr;
}
BENCHMARK(BM_FrameWithRewardedRequestsWaiting)->Arg(0)->Arg(1)->Arg(16);

}  // namespace
