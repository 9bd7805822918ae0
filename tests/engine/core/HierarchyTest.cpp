// Children lists keep their order whatever is taken out of them, and waking a tree sees every
// change its own hooks make to which objects are active.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestComponents.h"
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

// Runs `action` in its Awake.
class AwakeAction : public Component {
    ENGINE_COMPONENT(AwakeAction)
public:
    // May stay empty; Awake tests for that because calling an empty std::function throws.
    std::function<void()> action;
    void Awake() override {
        if (action) action();
    }
};
ENGINE_REGISTER_COMPONENT(AwakeAction)

std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.childCount(); ++i) {
        const Transform* child = t.GetChild(i);
        // An empty slot keeps its place in the result as a marker, so a list that still holds a
        // hole fails the comparison instead of looking shorter.
        out.push_back(child ? child->gameObject()->name : "(destroyed)");
    }
    return out;
}

std::vector<std::string> Awoken() {
    std::vector<std::string> out;
    // The suffix is six characters long, so "a:Awake" yields "a". A bare ":Awake", from a recorder
    // that had no label yet, is left out because the line must be longer than the suffix.
    for (const auto& line : Journal())
        if (line.size() > 6 && line.compare(line.size() - 6, 6, ":Awake") == 0)
            out.push_back(line.substr(0, line.size() - 6));
    return out;
}

}  // namespace

// A plain list of names is changed in step with the real children and compared after each removal,
// so a failure points at the very removal that broke the order.
TEST(Hierarchy, TakingChildrenOutKeepsTheOthersInOrder) {
    struct Case {
        const char* what;
        std::vector<int> moveToFront;  // children moved first (their place in the list changes)
        std::vector<int> taken;        // by the order they were made
        bool destroy;                  // destroyed, or else moved to the top level
    };
    const Case cases[] = {
        {"newest first", {}, {5, 4}, true},         {"oldest first", {}, {0, 1}, true},
        {"from the middle", {}, {2, 4, 1}, true},   {"after being moved", {4, 3}, {4, 0, 3}, true},
        {"re-parented away", {}, {5, 0, 3}, false}, {"re-parented after being moved", {2}, {2, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::Harness h(Options());
        GameObject* box = World::CreateGameObject("box");
        std::vector<GameObject*> made;
        for (int i = 0; i < 6; ++i)
            made.push_back(World::CreateGameObject(std::to_string(i), &box->transform));
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i) expected.push_back(std::to_string(i));
        // For moves {4, 3} the list becomes 4,0,1,2,3,5 and then 3,4,0,1,2,5. Taking 4, 0 and 3
        // out of that leaves 1,2,5.
        for (int i : c.moveToFront) {
            made[static_cast<std::size_t>(i)]->transform.SetAsFirstSibling();
            std::erase(expected, std::to_string(i));
            expected.insert(expected.begin(), std::to_string(i));
        }
        for (int i : c.taken) {
            GameObject* go = made[static_cast<std::size_t>(i)];
            if (c.destroy)
                World::DestroyImmediate(go);
            else
                go->transform.SetParent(nullptr);
            // The names are unique within a case, so erasing by value drops exactly one entry.
            std::erase(expected, std::to_string(i));
            ASSERT_EQ(ChildNames(box->transform), expected);
        }
        // The order alone is not enough: the index each child reports for itself must also match
        // its place after the moves and removals.
        for (int i = 0; i < box->transform.childCount(); ++i)
            if (const Transform* child = box->transform.GetChild(i)) {
                EXPECT_EQ(child->GetSiblingIndex(), i);
            }
    }
}

TEST(Hierarchy, WakingSeesWhatEarlierHooksChanged) {
    // A chain top > a > b > c > d, woken by switching `top` on; a's Awake changes the chain.
    struct Case {
        const char* what;
        std::function<void(std::vector<GameObject*>&, GameObject* elsewhere)> change;
        // Labels in the order their Awake ran, parents before children.
        std::vector<std::string> awoken;
    };
    const Case cases[] = {
        {"nothing changes", [](auto&, GameObject*) {}, {"a", "b", "c", "d"}},
        {"b is switched off", [](auto& chain, GameObject*) { chain[1]->SetActive(false); }, {"a"}},
        {"c is switched off", [](auto& chain, GameObject*) { chain[2]->SetActive(false); }, {"a", "b"}},
        {"c moves under an inactive object",
         [](auto& chain, GameObject* elsewhere) { chain[2]->transform.SetParent(&elsewhere->transform); },
         {"a", "b"}},
        {"b moves to the top level",
         [](auto& chain, GameObject*) { chain[1]->transform.SetParent(nullptr); },
         {"a", "b", "c", "d"}},
        {"a switches itself off", [](auto& chain, GameObject*) { chain[0]->SetActive(false); }, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::Harness h(Options());
        GameObject* elsewhere = World::CreateGameObject("elsewhere");
        elsewhere->SetActive(false);
        GameObject* top = World::CreateGameObject("top");
        // Switched off before the chain is built below it, so no hook runs while components are
        // added and all waking happens in the one SetActive(true) further down.
        top->SetActive(false);
        std::vector<GameObject*> chain;
        Transform* at = &top->transform;
        for (const char* name : {"a", "b", "c", "d"}) {
            GameObject* go = World::CreateGameObject(name, at);
            // The object is inactive, so Awake has not run yet and the journal will show this
            // label rather than an empty one.
            go->AddComponent<Recorder>()->label = name;
            if (chain.empty()) go->AddComponent<AwakeAction>();  // so a's recorder wakes before the change
            chain.push_back(go);
            at = &go->transform;
        }
        // Holds references to the locals of this loop pass. That works because the action runs
        // inside top->SetActive(true) below, while they still exist.
        chain[0]->GetComponent<AwakeAction>()->action = [&] { c.change(chain, elsewhere); };
        // The journal is shared between harnesses, so lines from earlier cases have to go before
        // the activation being measured.
        Journal().clear();
        top->SetActive(true);
        EXPECT_EQ(Awoken(), c.awoken);
        // Beyond the hooks that ran, the final state must agree with the hierarchy. With c
        // switched off, a and b are live while c and d are not; with b moved to the top level, all
        // four are live although b and its children no longer hang under top.
        for (GameObject* go : chain)
            EXPECT_EQ(go->GetComponent<Recorder>()->isActiveAndEnabled(), go->activeInHierarchy())
                << go->name;
    }
}

// With 5000 levels, a waking pass that called itself once per level would use stack in proportion
// to the depth. The second half checks that switching off works over the same chain.
TEST(Hierarchy, AVeryDeepChainWakesWhole) {
    testkit::Harness h(Options());
    GameObject* top = World::CreateGameObject("top");
    top->SetActive(false);
    constexpr int kDepth = 5000;
    std::vector<Recorder*> recorders;
    Transform* at = &top->transform;
    for (int i = 0; i < kDepth; ++i) {
        GameObject* go = World::CreateGameObject("link", at);
        recorders.push_back(go->AddComponent<Recorder>());
        at = &go->transform;
    }
    top->SetActive(true);
    int live = 0;
    for (Recorder* r : recorders) live += r->isActiveAndEnabled();
    EXPECT_EQ(live, kDepth);
    // Links are numbered from 0, so switching off link 2500 takes links 2500 to 4999 with it and
    // leaves the 2500 above it live.
    recorders[kDepth / 2]->gameObject()->SetActive(false);
    live = 0;
    for (Recorder* r : recorders) live += r->isActiveAndEnabled();
    EXPECT_EQ(live, kDepth / 2);
}
