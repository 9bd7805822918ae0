// Scene loading: replacing and additive, deferred, DontDestroyOnLoad, build index, errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}
}  // namespace

TEST(Scenes, ReplacingLoadKeepsOnlyDontDestroyOnLoadObjects) {
    testkit::Harness h(Options());
    // LoadSceneNow returns the error text, so an empty string means success.
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    // Weak handles, because after the next load a plain pointer to Root could not be asked whether
    // its object still exists.
    Ref<GameObject> root = World::Find("Root");
    Ref<GameObject> keeper = World::Find("Keeper");
    ASSERT_EQ(SceneManager::LoadSceneNow("Second"), "");
    // Checked without a step in between: an immediate load has already removed the old scene's
    // objects when it returns.
    EXPECT_FALSE(root.IsAlive());
    EXPECT_TRUE(keeper.IsAlive());
    // Keeper is still alive, but the scene that holds kept objects is not included in this count.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_FLOAT_EQ(World::Find("Other")->transform.position().y, 2);
}

TEST(Scenes, AdditiveLoadStacksAndUnloadRemoves) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    ASSERT_EQ(SceneManager::LoadSceneNow("Overlay", LoadSceneMode::Additive), "");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First") << "an additive load keeps the active scene";
    EXPECT_NE(World::Find("Root"), nullptr);
    // The returned operation can be held across frames; its isDone turns true once the step below
    // has carried out the unload.
    auto op = SceneManager::UnloadSceneAsync("Overlay");
    EXPECT_NE(World::Find("Popup"), nullptr) << "unloading waits for the end of the frame";
    h.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(World::Find("Popup"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST(Scenes, DeferredLoadHappensAtTheEndOfTheFrameAndNotifies) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    std::vector<std::string> loaded;
    // The callback receives each scene as it is loaded. It is added after First is in place, so
    // the list starts with Second.
    SceneManager::SubscribeSceneLoaded([&](Scene s, LoadSceneMode) { loaded.push_back(s.name()); });
    auto op = SceneManager::LoadSceneAsync("Second");
    EXPECT_FALSE(op->isDone);
    // The request alone changes nothing, so code running later in the same frame still finds the
    // old scene's objects.
    EXPECT_NE(World::Find("Root"), nullptr);
    h.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(op->error, "");
    EXPECT_EQ(World::Find("Root"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Second"}));
    // By build index, as a restart reloads the active scene.
    SceneManager::LoadSceneAsync(SceneManager::GetActiveScene().buildIndex());
    h.Step();
    EXPECT_EQ(loaded.back(), "Second");
}

TEST(Scenes, OwnedSubscriptionsEndWithTheirOwner) {
    testkit::Harness h(Options());
    GameObject* go = World::CreateGameObject("Listener");
    auto* host = go->AddComponent<enginetest::Host>();
    int calls = 0;
    // The Ref names the owner. Nothing unsubscribes by hand here; the subscription has to lapse
    // because that component is gone.
    SceneManager::SubscribeSceneLoaded(Ref<Component>(host), [&](Scene, LoadSceneMode) { ++calls; });
    // Loaded additively so that Listener stays in the world; a replacing load would destroy it
    // along with the subscription under test.
    ASSERT_EQ(SceneManager::LoadSceneNow("Overlay", LoadSceneMode::Additive), "");
    EXPECT_EQ(calls, 1);
    World::Destroy(go);
    // Destroy waits for the end of the frame, so without this step the owner would still be alive
    // during the next load.
    h.Step();
    ASSERT_EQ(SceneManager::LoadSceneNow("Second", LoadSceneMode::Additive), "");
    EXPECT_EQ(calls, 1);
}

// First is loaded beforehand to give each failure something to damage. After every refused load it
// must still be active with its Root in place.
TEST(Scenes, BrokenFilesFailWithOneClearErrorAndChangeNothing) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    struct Case {
        const char* scene;
        // Each part is searched for separately, so the wording around them may change as long as
        // file, object, component and cause are still named.
        std::vector<std::string> mustMention;
    };
    const Case cases[] = {
        {"BadType",
         {"scenes/BadType.json", "object 'A/B'", "component 'NoSuchThing'", "unknown component type"}},
        {"BadField",
         {"scenes/BadField.json", "object 'A/B'", "component 'Recorder'", "field 'speed'",
          "expected a number"}},
        {"BadRef", {"scenes/BadRef.json", "object 'A'", "field 'peer'", "A/Missing", "points nowhere"}},
        {"Missing", {"Missing", "does not exist"}},
    };
    for (const auto& c : cases) {
        std::string err = SceneManager::LoadSceneNow(c.scene);
        for (const auto& part : c.mustMention)
            EXPECT_NE(err.find(part), std::string::npos) << c.scene << ": " << err;
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "First") << c.scene;
        EXPECT_NE(World::Find("Root"), nullptr) << c.scene;
        // The broken scenes describe a top-level object called A, so finding one would mean the
        // load had been abandoned halfway.
        EXPECT_EQ(World::Find("A"), nullptr) << c.scene << " left objects behind";
    }
}

TEST(Scenes, ResourceNamesCannotLeaveTheFolder) {
    // Covers climbing out directly, an absolute path, climbing out from inside a subfolder, a
    // backslash (a separator on some platforms) and the empty name.
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "a/../../b", "a\\b", ""})
        EXPECT_FALSE(Resources::IsSafeName(bad)) << bad;
    // Spaces and subfolders are ordinary in resource names and must stay allowed.
    EXPECT_TRUE(Resources::IsSafeName("Menu IPad"));
    EXPECT_TRUE(Resources::IsSafeName("GameDatabase/SongCSVDatabase"));
    testkit::Harness h(Options());
    EXPECT_NE(SceneManager::LoadSceneNow("../scenes/First"), "");
}

// Removing top-level objects leaves gaps that are squeezed out later: look-ups, root lists and
// sibling indices must keep hierarchy order through any mix of removals, moves and additions.
TEST(Scenes, TopLevelOrderSurvivesRemovalsMovesAndAdditions) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    Scene scene = SceneManager::GetActiveScene();
    // First brings its own roots, so later sizes are measured from here rather than from zero.
    const std::size_t before = scene.GetRootGameObjects().size();
    std::vector<std::string> expected;
    std::vector<GameObject*> made;
    for (int i = 0; i < 300; ++i) {
        GameObject* go = World::CreateGameObject("n" + std::to_string(i));
        go->tag = "Numbered";
        made.push_back(go);
    }
    // Survivors are the multiples of 3 up to 249, which makes 84 objects; the other 216 are
    // destroyed, including everything from 250 on.
    for (int i = 0; i < 300; ++i) {
        // Enough removals to force the gaps out more than once, spread over the list.
        if (i % 3 != 0 || i > 250)
            World::DestroyImmediate(made[static_cast<std::size_t>(i)]);
        else
            expected.push_back("n" + std::to_string(i));
    }
    // Made while the list may still contain gaps, and it must land after the last survivor instead
    // of filling one.
    GameObject* late = World::CreateGameObject("late");
    late->tag = "Numbered";
    expected.push_back("late");
    // A child that becomes a root goes to the end; a root that becomes a child leaves the list.
    GameObject* child = World::CreateGameObject("child", &made[0]->transform);
    child->tag = "Numbered";
    // Its parent n0 comes first among the survivors, yet as a new root the child belongs behind
    // "late".
    child->transform.SetParent(nullptr);
    expected.push_back("child");
    made[3]->transform.SetParent(&late->transform);
    expected.erase(std::find(expected.begin(), expected.end(), "n3"));
    expected.push_back("n3");  // visited under "late", before "child"
    // After the erase the list ends in late, child, and adding n3 gives late, child, n3. The swap
    // turns that into late, n3, child, because a look-up visits an object's children before going
    // on to the next root.
    std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);

    std::vector<std::string> found;
    for (GameObject* go : World::FindGameObjectsWithTag("Numbered")) found.push_back(go->name);
    EXPECT_EQ(found, expected);

    auto roots = scene.GetRootGameObjects();
    // 84 survivors plus "late" and "child" are 86 names, of which 85 are roots.
    ASSERT_EQ(roots.size(), before + expected.size() - 1);  // "n3" is no longer a root
    // Reported indices must run 0, 1, 2 and so on without holes, even where removed roots used to
    // stand.
    for (std::size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(roots[i]->transform.GetSiblingIndex(), static_cast<int>(i)) << roots[i]->name;

    // Moves ahead of the scene's own roots too, not just the numbered ones.
    late->transform.SetAsFirstSibling();
    EXPECT_EQ(scene.GetRootGameObjects().front(), late);
    EXPECT_EQ(World::FindGameObjectsWithTag("Numbered").front(), late) << "look-ups follow the new order";
    World::DestroyImmediate(late);
    // Destroying "late" takes n3 along as its child, but n3 was not a root, so the list shrinks by
    // one only.
    EXPECT_EQ(scene.GetRootGameObjects().size(), roots.size() - 1);
}
