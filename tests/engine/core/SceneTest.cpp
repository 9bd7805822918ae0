// Scene loading: replacing and additive, deferred, DontDestroyOnLoad, build index, errors.
#include <gtest/gtest.h>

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
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    Ref<GameObject> root = World::Find("Root");
    Ref<GameObject> keeper = World::Find("Keeper");
    ASSERT_EQ(SceneManager::LoadSceneNow("Second"), "");
    EXPECT_FALSE(root.IsAlive());
    EXPECT_TRUE(keeper.IsAlive());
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
    SceneManager::SubscribeSceneLoaded([&](Scene s, LoadSceneMode) { loaded.push_back(s.name()); });
    auto op = SceneManager::LoadSceneAsync("Second");
    EXPECT_FALSE(op->isDone);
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
    SceneManager::SubscribeSceneLoaded(Ref<Component>(host), [&](Scene, LoadSceneMode) { ++calls; });
    ASSERT_EQ(SceneManager::LoadSceneNow("Overlay", LoadSceneMode::Additive), "");
    EXPECT_EQ(calls, 1);
    World::Destroy(go);
    h.Step();
    ASSERT_EQ(SceneManager::LoadSceneNow("Second", LoadSceneMode::Additive), "");
    EXPECT_EQ(calls, 1);
}

TEST(Scenes, BrokenFilesFailWithOneClearErrorAndChangeNothing) {
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("First"), "");
    struct Case {
        const char* scene;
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
        EXPECT_EQ(World::Find("A"), nullptr) << c.scene << " left objects behind";
    }
}

TEST(Scenes, ResourceNamesCannotLeaveTheFolder) {
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "a/../../b", "a\\b", ""})
        EXPECT_FALSE(Resources::IsSafeName(bad)) << bad;
    EXPECT_TRUE(Resources::IsSafeName("Menu IPad"));
    EXPECT_TRUE(Resources::IsSafeName("GameDatabase/SongCSVDatabase"));
    testkit::Harness h(Options());
    EXPECT_NE(SceneManager::LoadSceneNow("../scenes/First"), "");
}
