#pragma once
// The settings tests' world: the small root (players, game state, level loader) from the test
// resources, which also hold the shipped Setting and Calibration scenes. A data folder can be
// kept across two worlds to see what a restart reads back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/testing/Harness.h"

namespace settings_test {

inline engine::testkit::HarnessOptions Options(const std::string& dataDir = {}) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_SETTINGS_RESOURCES;
    o.dataDir = dataDir;
    return o;
}

// A data folder of the test's own that outlives one world (removed at the end of the test).
struct KeptFolder {
    std::filesystem::path path;
    KeptFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               (std::string("ravlune-settings-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~KeptFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct World {
    std::unique_ptr<engine::testkit::Harness> h;
    explicit World(const std::string& dataDir = {}) {
        h = std::make_unique<engine::testkit::Harness>(Options(dataDir));
        EXPECT_EQ(engine::SceneManager::LoadSceneNow("Root"), "");
    }
    template <class T>
    static T* Find() {
        return engine::World::FindObjectOfType<T>();
    }
    void Open(const std::string& scene) {
        ASSERT_EQ(engine::SceneManager::LoadSceneNow(scene, engine::LoadSceneMode::Additive), "");
        h->Step();
    }
    bool Loaded(const std::string& scene) { return engine::SceneManager::GetSceneByName(scene).isLoaded(); }
};

}  // namespace settings_test
