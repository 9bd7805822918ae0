#pragma once
// A run of the real game for the screens that open over it: the shipped resources booted as a
// player starts them, a database song made current and its gameplay scene opened, and the ad
// network's settings chosen before its package starts.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/NetworkSettings.h"
#include "analytics/Analytics.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "meta/components/ProfileComponent.h"
#include "screens/SongLauncher.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"

namespace screens_test {

struct AdNetwork {
    float fillRate = 1;
    float loadDelay = 0.5f;
    float adSeconds = 2;
};

class RealRun {
public:
    explicit RealRun(AdNetwork ads = {}) : h_(Options()) {
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kFillRateKey, ads.fillRate);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kLoadDelayKey, ads.loadDelay);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, ads.adSeconds);
        EXPECT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
        // Start-up ends in the menu, or in the tutorial run on a first start.
        EXPECT_TRUE(h_.StepUntil(
            [] {
                std::string n = engine::SceneManager::GetActiveScene().name();
                return n == "InGame" || n.find("Menu") != std::string::npos;
            },
            60 * 30));
        h_.Step(2);
    }

    engine::testkit::Harness& h() { return h_; }
    void Step(int frames = 1) { h_.Step(frames); }
    template <class Pred>
    bool StepFor(double seconds, Pred pred) {
        return h_.StepUntil(pred, static_cast<int>(seconds * 60) + 1);
    }

    // Makes the first song of the database current and waits for its gameplay scene.
    GameplayController* OpenSong(const std::string& id = "sg01-firstlight") {
        std::string error;
        SongLauncher::Start(id, RAVLUNE_CONTENT_DIR, [&](std::string e) { error = e; });
        engine::Scene before = engine::SceneManager::GetActiveScene();
        bool opened = StepFor(20, [&] {
            auto* c = Controller();
            return !error.empty() || (c && !(engine::SceneManager::GetActiveScene() == before));
        });
        EXPECT_TRUE(opened && error.empty()) << error;
        Step(2);
        return Controller();
    }

    // Starts the run, as the first drag does, once the input protection of the scene is over.
    GameplayController* StartRun() {
        GameplayController* c = Controller();
        if (!c) return nullptr;
        Step(100);
        c->StartGame();
        Step();
        return c;
    }

    // Five hits: the first death of the run, which offers the revive.
    void Die() {
        for (int i = 0; i < 5; ++i) {
            if (auto* c = Controller()) c->OnDamaged(false);
        }
        EXPECT_TRUE(StepFor(2, [] { return engine::SceneManager::GetSceneByName("Revive").isLoaded(); }));
        Step();
    }

    static GameplayController* Controller() { return engine::World::FindObjectOfType<GameplayController>(); }
    static Ravlune::Components::Profile* Profile() { return Ravlune::Components::Profile::Current(); }
    static bool Loaded(const std::string& scene) {
        return engine::SceneManager::GetSceneByName(scene).isLoaded();
    }

    // The dialogs shown now, by title.
    static std::vector<std::string> BoxTitles() {
        std::vector<std::string> out;
        if (auto* m = MessageBoxManager::Instance())
            for (auto& r : m->loadedMsgBoxes)
                if (r && r->Title && !r->IsClosing()) out.push_back(r->Title->text);
        return out;
    }
    static MessageBoxUI* Box(const std::string& title) {
        if (auto* m = MessageBoxManager::Instance())
            for (auto& r : m->loadedMsgBoxes)
                if (r && r->Title && r->Title->text == title) return r.Get();
        return nullptr;
    }

    // The analytics events of that name written so far.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(sdk::analytics::EventsFilePath(h_.DataDir()));
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == name) out.push_back(j);
        }
        return out;
    }

    static void Press(engine::UIButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->gameObject()->activeInHierarchy());
        ASSERT_TRUE(button->onClick);
        button->onClick();
    }

private:
    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.seed = 7;
        return o;
    }
    engine::testkit::Harness h_;
};

}  // namespace screens_test
