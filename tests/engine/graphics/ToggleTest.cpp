// A toggle flips on each click, shows its check mark while on, and tells its listener of every
// change it makes; a change made without notice only shows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"

using namespace engine;

TEST(Toggle, AClickFlipsItAndTheListenerHearsEachChange) {
    testkit::HarnessOptions o;
    o.audio = false;
    testkit::Harness h(o);
    GraphicsSystem::Install();
    GameObject* go = World::CreateGameObject("Favorite");
    GameObject* mark = World::CreateGameObject("On", &go->transform);
    go->AddComponent<UIButton>();
    auto* toggle = go->AddComponent<UIToggle>();
    toggle->graphic = Ref<GameObject>(mark);
    toggle->SetIsOnWithoutNotify(false);
    std::vector<bool> heard;
    toggle->onValueChanged = [&](bool on) { heard.push_back(on); };
    auto click = [&] { go->GetComponent<UIButton>()->onClick(); };

    click();
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(mark->activeSelf());
    click();
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(mark->activeSelf());
    toggle->SetIsOn(false);  // no change, no word
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
