// Deeply nested content: the loader refuses trees past its depth bound with a message naming the
// file, and every walk over a tree (copy, destroy, placement, look-ups) works without recursion.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// The loader's bound; kept here as a number so that a change of it is a visible decision.
constexpr int kMaxDepth = 256;

// An object description with `levels` objects nested one inside the other, each one unit above
// its parent; the innermost is "Leaf" (or an instance of `leafTemplate`).
std::string Chain(int levels, const std::string& leafTemplate = "") {
    // Builds the text without recursion: the first loop opens levels - 1 objects, then the
    // innermost one is added, then the last loop closes what was opened. Chain(3) gives L1 > L2 >
    // Leaf, and Chain(1) is the leaf alone.
    std::string out;
    for (int i = 1; i < levels; ++i)
        out += R"({"name": "L)" + std::to_string(i) + R"(", "position": [0, 1, 0], "children": [)";
    out += leafTemplate.empty() ? R"({"name": "Leaf", "position": [0, 1, 0]})"
                                : R"({"template": ")" + leafTemplate + R"(", "position": [0, 1, 0]})";
    for (int i = 1; i < levels; ++i) out += "]}";
    return out;
}

class DeepContent : public ::testing::Test {
protected:
    // The folders must exist before Write is called, since an ofstream does not create missing
    // directories.
    void SetUp() override {
        dir_ = testkit::MakeTempDir("ravlune-deep");
        std::filesystem::create_directories(dir_ + "/scenes");
        std::filesystem::create_directories(dir_ + "/Prefabs");
    }
    // Runs after the test body has returned, so the harness declared there is already gone when
    // its resource folder is removed.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before a loader opens it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }
    void WriteScene(const std::string& name, const std::string& object) {
        Write("scenes/" + name + ".json", R"({"objects": [)" + object + "]}");
    }
    testkit::HarnessOptions Options() const {
        testkit::HarnessOptions o;
        o.resourceDir = dir_;
        o.audio = false;
        return o;
    }
    std::string dir_;
};

TEST_F(DeepContent, ScenesDeeperThanTheBoundFailCleanlyAndNameTheFile) {
    // The two depths test different things: 20000 levels would strain anything that recurses
    // before it checks the bound, and 257 levels pin the bound to the exact level.
    WriteScene("Deep", Chain(20000));
    WriteScene("JustOver", Chain(kMaxDepth + 1));
    testkit::Harness h(Options());
    const std::size_t before = World::ObjectCount();
    for (const char* scene : {"Deep", "JustOver"}) {
        std::string err = SceneManager::LoadSceneNow(scene);
        EXPECT_NE(err.find(std::string("scenes/") + scene + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find("nested deeper than 256 levels"), std::string::npos) << err;
        EXPECT_EQ(World::ObjectCount(), before) << scene << ": nothing of the failed load is left";
        // L1 is the outermost object of both chains, so it would be found if a refused load had
        // left its upper part in the world.
        EXPECT_EQ(World::Find("L1"), nullptr);
    }
}

TEST_F(DeepContent, TemplatesDeeperThanTheBoundFailCleanly) {
    Write("Prefabs/Deep.json", Chain(20000));
    // A chain of templates, each holding the next: every link adds a level.
    const int links = 300;
    // Link0 to Link298 each hold the next file, and Link299 ends the chain. Loading Link0
    // therefore nests 300 objects, over the bound, although no single file is more than two levels
    // deep; Link100 nests 200 and fits.
    for (int i = 0; i < links; ++i)
        Write("Prefabs/Link" + std::to_string(i) + ".json",
              i + 1 < links ? R"({"name": "Link", "children": [{"template": "Prefabs/Link)" +
                                  std::to_string(i + 1) + R"("}]})"
                            : R"({"name": "Last"})");
    testkit::Harness h(Options());
    const std::size_t before = World::ObjectCount();
    std::string err;
    EXPECT_FALSE(Resources::LoadTemplate("Prefabs/Deep", &err));
    EXPECT_NE(err.find("Prefabs/Deep.json"), std::string::npos) << err;
    EXPECT_NE(err.find("nested deeper than 256 levels"), std::string::npos) << err;
    // Emptied so that the next check cannot pass on the message left by the first failure.
    err.clear();
    EXPECT_FALSE(Resources::LoadTemplate("Prefabs/Link0", &err));
    EXPECT_NE(err.find("nested deeper than 256 levels"), std::string::npos) << err;
    // Checked before Link100 is loaded, so the count speaks only for the two refused templates.
    EXPECT_EQ(World::ObjectCount(), before);
    EXPECT_TRUE(Resources::LoadTemplate("Prefabs/Link100")) << "a chain within the bound loads";
}

// Tall is 200 levels deep by itself. Under 56 objects the total is 256 and loads; under 57 it is
// 257 and is refused, so the bound applies to the whole tree and not to each file separately.
TEST_F(DeepContent, ATemplateCountsWithTheLevelsItIsPlacedUnder) {
    Write("Prefabs/Tall.json", Chain(200));
    struct Case {
        const char* scene;
        int levelsAbove;  // objects above the template instance
        bool loads;
    };
    const Case cases[] = {{"AtTheTop", 0, true}, {"Within", 56, true}, {"Over", 57, false}};
    // The template instance takes the place of the chain's innermost object, hence levelsAbove + 1
    // levels to get levelsAbove objects over it.
    for (const Case& c : cases)
        WriteScene(c.scene, c.levelsAbove == 0 ? R"({"template": "Prefabs/Tall"})"
                                               : Chain(c.levelsAbove + 1, "Prefabs/Tall"));
    testkit::Harness h(Options());
    for (const Case& c : cases) {
        std::string err = SceneManager::LoadSceneNow(c.scene);
        EXPECT_EQ(err.empty(), c.loads) << c.scene << ": " << err;
        // The message has to name the scene being loaded, not just the template, which is
        // acceptable when used higher up.
        if (!c.loads) {
            EXPECT_NE(err.find(std::string("scenes/") + c.scene + ".json"), std::string::npos) << err;
        }
    }
}

TEST_F(DeepContent, TheDeepestAcceptedSceneLoadsCopiesAndGoes) {
    WriteScene("Deepest", Chain(kMaxDepth));
    testkit::Harness h(Options());
    ASSERT_EQ(SceneManager::LoadSceneNow("Deepest"), "");
    GameObject* leaf = World::Find("Leaf");
    ASSERT_NE(leaf, nullptr);
    // Each of the 256 objects, L1 included, sits one unit above its parent, so the leaf's height
    // equals the depth.
    EXPECT_FLOAT_EQ(leaf->transform.position().y, static_cast<float>(kMaxDepth));
    GameObject* root = World::Find("L1");
    ASSERT_NE(root, nullptr);
    const std::size_t one = World::ObjectCount();
    GameObject* copy = World::Instantiate(root, Vec3{5, 0, 0});
    ASSERT_NE(copy, nullptr);
    // The whole scene hangs under L1, so copying L1 adds one object for each level.
    EXPECT_EQ(World::ObjectCount(), one + static_cast<std::size_t>(kMaxDepth));
    World::DestroyImmediate(copy);
    EXPECT_EQ(World::ObjectCount(), one);
}

// Code may nest objects further at run time (a copy under a copy): no walk may recurse per level.
TEST_F(DeepContent, RunTimeChainsFarDeeperThanContentAreWalkedWithoutRecursion) {
    // The chain is made by code, so the loader's bound of 256 does not apply to it.
    testkit::Harness h(Options());
    const int levels = 10000;
    GameObject* root = World::CreateGameObject("Top");
    GameObject* last = root;
    for (int i = 1; i < levels; ++i) {
        last = World::CreateGameObject("Link", &last->transform);
        last->transform.localPosition = {0, 1, 0};
    }
    last->tag = "Bottom";
    // Top stays at height 0 and the 9999 links below it add one unit each.
    EXPECT_FLOAT_EQ(last->transform.position().y, static_cast<float>(levels - 1));
    // Setting a world position means working out a local one against the parent, which sits at
    // height 9998. The local offset has to come out near -9998 for the position read back to be 0.
    last->transform.SetPosition({0, 0, 0});
    EXPECT_NEAR(last->transform.position().y, 0.0f, 1e-3f);
    EXPECT_EQ(World::FindWithTag("Bottom"), last);
    const std::size_t before = World::ObjectCount();
    GameObject* copy = World::Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(World::ObjectCount(), before + levels);
    World::Destroy(copy);
    // Both chains are destroyed in the same frame. The count had risen to before + levels, and
    // losing two chains brings it to before - levels.
    World::Destroy(root);
    h.Step();
    EXPECT_EQ(World::ObjectCount(), before - levels);
}

}  // namespace
