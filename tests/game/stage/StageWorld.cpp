/*
 * Builds a running stage in the constructor and then lets tests drive it. The constructor starts
 * the harness, writes a save file into its data folder, assembles the persistent root, loads the
 * chosen scene and steps one frame. That order matters: the save must exist before the profile
 * component reads it, and the root must be complete before the scene's objects look for it.
 * SpeedScale belongs to the shared run context, so both constructor and destructor set it to 1,
 * which keeps one test's speed out of the next.
 */
#include "StageWorld.h"

#include <stdexcept>

#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "stage/background/ResourcesManager.h"
#include "stage/obstacles/BlockKind.h"
#include "stage/rehearsal/RehearsalTimeline.h"

namespace {
// The save file a player with these choices would have, in the data folder the game reads.
void WriteSavedProfile(const std::string& dataFolder, const StageOptions& o) {
    ProfileContext context;
    context.dataFolder = dataFolder;
    ::Profile saved(context);
    saved.Load();  // a fresh folder: the defaults a new player gets
    saved.IsFirstTime = o.firstTime;
    // An empty skin leaves the choice that Load made.
    if (!o.skin.empty()) saved.ShopStorage.CurrentSkin = o.skin;
    saved.Save();
}

// Throws with the template's name and the loader's message, so a bad name stops the test during
// set-up instead of passing on an empty prefab.
engine::Prefab Template(const std::string& name) {
    std::string error;
    engine::Prefab p = engine::Resources::LoadTemplate(name, &error);
    if (!p) throw std::runtime_error("template " + name + ": " + error);
    return p;
}
}  // namespace

StageWorld::StageWorld(const StageOptions& o) : options_(o) {
    engine::testkit::HarnessOptions h;
    h.resourceDir = RAVLUNE_RESOURCE_DIR;
    h.seed = o.seed;
    h.width = o.width;
    h.height = o.height;
    h.audio = false;
    harness_ = std::make_unique<engine::testkit::Harness>(h);
    GameContext::Run().SpeedScale = 1;
    WriteSavedProfile(harness_->DataDir(), o);

    engine::GameObject* root = engine::World::CreateGameObject("Persistent");
    auto* gmObject = engine::World::CreateGameObject("GameManager", &root->transform);
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->SafeLine = Template("Prefabs/SafeLine");
    // In the order of their kinds' numbers, as the first scene lists them.
    gm->Blocks.resize(kBlockKindCount);
    gm->Blocks[TypeIndexOf(BlockKind::Plain)] = Template("Prefabs/Block");
    gm->Blocks[TypeIndexOf(BlockKind::Moving)] = Template("Prefabs/MovingBlock");
    gm->Blocks[TypeIndexOf(BlockKind::Gravity)] = Template("Prefabs/GravityBlock");
    gm->Burst = Template("Prefabs/Burst");
    gm->VibrationOn = false;
    engine::World::CreateGameObject("InputHandler", &root->transform)
        ->AddComponent<Ravlune::System::InputHandler>();
    auto* shapes = engine::World::CreateGameObject("ResourcesManager", &root->transform)
                       ->AddComponent<ResourcesManager>();
    shapes->flashShapes = {"Textures/FlashStar", "Textures/FlashDiamond"};
    // Created before the scene, so it has loaded the save file when the stage's objects start.
    engine::World::CreateGameObject("Profile", &root->transform)
        ->AddComponent<Ravlune::Components::Profile>();
    root->AddComponent<Persistent>();

    if (!o.scene.empty()) {
        std::string err = engine::SceneManager::LoadSceneNow(o.scene);
        if (!err.empty()) throw std::runtime_error(err);
        // The timelines are switched off before the first step below, so they get no frame in
        // which to act on the stage.
        if (!o.rehearsal)
            for (auto* r : engine::World::FindObjectsOfType<RehearsalTimeline>()) r->SetEnabled(false);
    }
    Step(1);
}

StageWorld::~StageWorld() { GameContext::Run().SpeedScale = 1; }

void StageWorld::EnableInput() {
    // 1.6 seconds are 96 frames, enough to outlast the protection time. The flag is then set
    // directly, with no drag needed.
    StepSeconds(1.6f);
    if (auto* i = input()) i->Enabled = true;
}

void StageWorld::Drag(engine::Vec2 pixels, int frames) {
    engine::Vec2 start{options_.width * 0.5f, options_.height * 0.8f};
    harness_->PointerDown(start);
    Step(1);
    for (int i = 1; i <= frames; ++i) {
        // Each position is worked out from the start point, so rounding does not add up. Dragging
        // 30 pixels in 3 frames visits 10, 20 and 30. The press and the release take a frame each,
        // so the call steps frames + 2 in all.
        harness_->PointerMove(start + pixels * (static_cast<float>(i) / static_cast<float>(frames)));
        Step(1);
    }
    harness_->PointerUp(start + pixels);
    Step(1);
}

engine::GameObject* StageWorld::Spawn(const std::string& name, engine::Vec3 at) {
    return engine::World::Instantiate(Template(name), at, 0.0f);
}
