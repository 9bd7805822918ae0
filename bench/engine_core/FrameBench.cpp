// One frame of many objects with per-frame and per-step work, and Instantiate + Destroy of a
// small template: the costs the stage pays every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

class Mover : public Component {
    ENGINE_COMPONENT(Mover)
public:
    float speed = 1;
    Ref<GameObject> target;
    static void DeclareFields(FieldList<Mover>& f) {
        f.Add("speed", &Mover::speed).Add("target", &Mover::target);
    }
    void Update() override { transform().localPosition.y -= speed * 0.016f; }
    void FixedUpdate() override { transform().localPosition.x += speed * 0.001f; }
};

}  // namespace

ENGINE_REGISTER_COMPONENT(Mover)

static void BM_FrameOfObjects(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    for (int i = 0; i < state.range(0); ++i) World::CreateGameObject("o")->AddComponent<Mover>();
    h.Step();
    for (auto _ : state) h.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfObjects)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_InstantiateAndDestroyTemplate(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    Prefab p = Resources::LoadTemplate("Prefabs/Ten");
    if (!p) {
        state.SkipWithError("template missing");
        return;
    }
    for (auto _ : state) {
        GameObject* copy = World::Instantiate(p, Vec3{0, 1, 0});
        World::DestroyImmediate(copy);
    }
}
BENCHMARK(BM_InstantiateAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

// Creating a world of N objects and resetting it, against the same objects made and freed with
// plain new/delete: what the world adds to an object's life.
static void BM_CreateAndResetWorld(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) World::CreateGameObject("o");
        World::Reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateAndResetWorld)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

static void BM_PlainNewDelete(benchmark::State& state) {
    std::vector<std::unique_ptr<GameObject>> objects;
    objects.reserve(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) objects.push_back(std::make_unique<GameObject>("o"));
        benchmark::DoNotOptimize(objects.data());
        objects.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainNewDelete)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// One object made and destroyed among N others at the top level, as a bullet-heavy level does.
static void BM_DestroyAmongMany(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    for (int i = 0; i < state.range(0); ++i) World::CreateGameObject("o");
    for (auto _ : state) World::DestroyImmediate(World::CreateGameObject("bullet"));
}
BENCHMARK(BM_DestroyAmongMany)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Bullets under one container: one child made and destroyed among N siblings, newest first
// (Arg 0 = 0) or oldest first (Arg 0 = 1), the container's order kept.
static void BM_DestroyChildAmongMany(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    GameObject* box = World::CreateGameObject("box");
    for (int i = 0; i < state.range(0); ++i) World::CreateGameObject("o", &box->transform);
    const bool oldestFirst = state.range(1) == 1;
    for (auto _ : state) {
        GameObject* made = World::CreateGameObject("bullet", &box->transform);
        World::DestroyImmediate(oldestFirst ? box->transform.GetChild(0)->gameObject() : made);
    }
}
BENCHMARK(BM_DestroyChildAmongMany)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMicrosecond);

// A chain of N objects, each the child of the one before, switched off and on at the top: every
// object's components are told, and each must know whether its object is active in the hierarchy.
static void BM_ToggleDeepChain(benchmark::State& state) {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_BENCH_RESOURCES;
    o.audio = false;
    testkit::Harness h(o);
    GameObject* top = World::CreateGameObject("top");
    Transform* at = &top->transform;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* go = World::CreateGameObject("link", at);
        go->AddComponent<Mover>();
        at = &go->transform;
    }
    for (auto _ : state) {
        top->SetActive(false);
        top->SetActive(true);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ToggleDeepChain)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
