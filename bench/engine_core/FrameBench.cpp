// One frame of many objects with per-frame and per-step work, and Instantiate + Destroy of a
// small template: the costs the stage pays every frame.
#include <benchmark/benchmark.h>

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
