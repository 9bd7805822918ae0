#pragma once
// A headless stage for tests: the engine with a fixed seed, a persistent root built from the
// game's real templates (game state, input handler, shapes, the player's profile read from a save
// file the fixture writes into the temporary data folder), and a stage scene loaded from the real
// resources. Tests feed pointer moves, step frames and read the objects.
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "root/GameManager.h"
#include "root/Persistent.h"
#include "stage/player/InputHandler.h"

struct StageOptions {
    std::uint64_t seed = 1;
    int width = 540, height = 960;
    std::string scene = "InGame";  // empty: only the persistent root
    bool rehearsal = false;        // keep the scene's rehearsal timeline running
    // The saved profile the stage reads: a returning player unless told otherwise.
    bool firstTime = false;
    std::string skin = "";  // empty: the profile's default skin
};

class StageWorld {
public:
    explicit StageWorld(const StageOptions& options = {});
    ~StageWorld();

    engine::testkit::Harness& harness() { return *harness_; }
    void Step(int frames = 1) { harness_->Step(frames); }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

    GameManager* game() const { return Persistent::Game(); }
    Ravlune::System::InputHandler* input() const { return GameContext::Get<Ravlune::System::InputHandler>(); }
    GameplayController* controller() const { return engine::World::FindObjectOfType<GameplayController>(); }
    GameplayModel* model() const { return engine::World::FindObjectOfType<GameplayModel>(); }
    engine::GameObject* player() const { return engine::World::Find("Player"); }

    // Input on and the run started, as after the protection time and a first drag.
    void EnableInput();
    // Drags pointer 0 (the mouse) by `pixels` over `frames` frames from the screen's middle.
    void Drag(engine::Vec2 pixels, int frames = 10);
    // A copy of a template of the resources at a world point.
    engine::GameObject* Spawn(const std::string& templateName, engine::Vec3 at);

private:
    std::unique_ptr<engine::testkit::Harness> harness_;
    StageOptions options_;
};
