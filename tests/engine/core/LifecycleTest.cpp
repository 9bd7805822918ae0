// Hook order, destruction at the end of the frame, weak handles, Instantiate.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}
}  // namespace

TEST(Lifecycle, HooksRunInTheDocumentedOrder) {
    testkit::Harness h(Options());
    Journal().clear();
    GameObject* go = World::CreateGameObject("A");
    auto* r = go->AddComponent<Recorder>();
    r->label = "a";  // set after Awake: the journal shows "" for the first two hooks
    h.Step();
    r->SetEnabled(false);
    World::Destroy(go);
    h.Step();
    std::vector<std::string> expected = {":Awake",   ":OnEnable",    "a:Start",     "a:FixedUpdate",
                                         "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"};
    EXPECT_EQ(Journal(), expected);
}

TEST(Lifecycle, InactiveObjectsWakeWhenActivated) {
    testkit::Harness h(Options());
    Journal().clear();
    GameObject* go = World::CreateGameObject("A");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    h.Step();
    EXPECT_TRUE(Journal().empty());
    r->label = "late";
    go->SetActive(true);
    h.Step();
    ASSERT_GE(Journal().size(), 3u);
    EXPECT_EQ(Journal()[0], "late:Awake");
    EXPECT_EQ(Journal()[1], "late:OnEnable");
    EXPECT_EQ(Journal()[2], "late:Start");
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadEmpty) {
    testkit::Harness h(Options());
    GameObject* go = World::CreateGameObject("Doomed");
    GameObject* child = World::CreateGameObject("Kid", &go->transform);
    auto* r = child->AddComponent<Recorder>();
    Ref<GameObject> ref = go;
    Ref<Recorder> cref = r;
    World::Destroy(go);
    EXPECT_TRUE(ref.IsAlive()) << "destruction waits for the end of the frame";
    h.Step();
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_FALSE(cref.IsAlive()) << "children and their components go too";
    EXPECT_EQ(World::Find("Kid"), nullptr);
    // A new object may reuse the slot; the old handle must not see it.
    GameObject* fresh = World::CreateGameObject("Fresh");
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_NE(ref.Get(), fresh);
}

TEST(Lifecycle, DestroyWithDelayWaitsGameTime) {
    testkit::Harness h(Options());
    Ref<GameObject> ref = World::CreateGameObject("Later");
    World::Destroy(ref.Get(), 0.5f);
    h.Step(29);
    EXPECT_TRUE(ref.IsAlive());
    h.Step(2);
    EXPECT_FALSE(ref.IsAlive());
}

TEST(Lifecycle, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("WithTemplate"), "");
    Prefab pair = Resources::LoadTemplate("Prefabs/Pair");
    ASSERT_TRUE(pair);
    GameObject* outside = World::CreateGameObject("Outside");
    pair.Get()->transform.Find("Inner")->gameObject()->GetComponent<Recorder>()->peer = outside;

    GameObject* copy = World::Instantiate(pair, Vec3{1, 2, 0});
    ASSERT_NE(copy, nullptr);
    auto* top = copy->GetComponent<Recorder>();
    GameObject* inner = copy->transform.Find("Inner")->gameObject();
    EXPECT_EQ(top->peer.Get(), inner) << "a reference into the template points into the copy";
    EXPECT_EQ(inner->GetComponent<Recorder>()->peer.Get(), outside) << "a reference outside stays";
    EXPECT_FLOAT_EQ(top->speed, 2.5f);
    EXPECT_EQ(copy->transform.position(), (Vec3{1, 2, 0}));
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_FALSE(pair.Get()->GetComponent<Recorder>()->isActiveAndEnabled()) << "templates never wake";

    // The template instance placed in the scene is a full copy too.
    GameObject* placed = World::Find("PlacedPair");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetComponent<Recorder>()->peer.Get(), placed->transform.Find("Inner")->gameObject());
    EXPECT_FLOAT_EQ(placed->transform.position().x, 3);
}

TEST(Lifecycle, LookupsFollowSceneThenHierarchyOrder) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    ASSERT_EQ(SceneManager::LoadSceneNow("Overlay", LoadSceneMode::Additive), "");
    auto all = World::FindObjectsOfType<Recorder>();
    std::vector<std::string> labels;
    for (auto* r : all) labels.push_back(r->label);
    // The kept object moved to the DontDestroyOnLoad scene, which comes first.
    EXPECT_EQ(labels, (std::vector<std::string>{"keeper", "root", "child", "popup"}));
    EXPECT_EQ(World::FindWithTag("Marked")->name, "Child");
    EXPECT_EQ(World::FindObjectOfType<Recorder>()->label, "keeper");
}

TEST(Lifecycle, SceneReferencesResolveToTheLoadedObjects) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    GameObject* child = World::Find("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetComponent<Recorder>()->peer.Get(), World::Find("Root"));
}

// Scripted input reaches the game the frame after it is pushed, after the back end's own events.
TEST(Lifecycle, PushedInputArrivesNextFrameAfterTheBackendsEvents) {
    testkit::Harness h(Options());
    using K = InputEvent::Kind;
    Engine::Headless()->PushEvent({K::PointerDown, 0, {100, 200}, 0});
    Engine::PushEvent({K::PointerMove, 0, {150, 260}, 0});
    EXPECT_FALSE(Input::GetMouseButton(0));
    h.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    const Vec2 at = Input::mousePosition();
    EXPECT_FLOAT_EQ(at.x, 150);  // the pushed move came after the back end's press
    h.Step();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "delivered once";
}

// A package that outlives the world (an ad network, a service) may keep a Ref past an engine
// restart; it must read empty, not resolve to whatever object now sits in the old slot.
TEST(Lifecycle, ARefFromBeforeARestartReadsEmpty) {
    Ref<GameObject> kept;
    {
        testkit::Harness h(Options());
        kept = World::CreateGameObject("Old");
        ASSERT_TRUE(kept);
    }
    testkit::Harness h(Options());
    GameObject* fresh = World::CreateGameObject("New");
    EXPECT_EQ(World::ObjectOf(kept.handle()), nullptr);
    EXPECT_FALSE(kept);
    EXPECT_EQ(fresh->name, "New");
}
