#pragma once
// Turns a released main-timeline note into a safe line at the top of the field with its blocks
// placed in nine lanes. The lanes are the controller's child points (index 0 is the controller's
// own point); only their horizontal positions matter.
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Routine.h"
#include "frame/AMVC.h"
#include "stage/spawn/NoteTypes.h"

class SafeLine;

class SpawnerController : public Ravlune::AMVC::Controller {
    ENGINE_COMPONENT(SpawnerController)
public:
    static constexpr float kSpawnHeight = 8.5f;  // where lines enter; the scheduler's lead time assumes it

    std::vector<engine::Ref<engine::GameObject>> spawnPoints;
    int lastSpawnIndex = 0;

    static void DeclareFields(engine::FieldList<SpawnerController>& f) {}
    void Start() override;

    // Starts a routine that creates the line after `delay` seconds (the next frame for 0).
    void SpawnAt(float velocity, float delay, float shockLevel, std::vector<Ravlune::Utils::BlockInfo> blocks,
                 float timeStamp, int index, bool isTheLast);
    // Copies the template at `position` and sets its composite spawner's delay. Unused by the game.
    void SpawnModeSpawnAt(const engine::Prefab& ThingsToSpawn, engine::Vec2 position, float delay);

    // The lane for a block whose SpawnIndex is 0 (draws from the engine's random source).
    int ChooseLane();
    // The spawn points taken at start: the controller's own point and its lanes.
    int spawnPointCount() const { return static_cast<int>(spawnPoints.size()); }

private:
    engine::Routine Spawn(float velocity, float delay, float shockLevel,
                          std::vector<Ravlune::Utils::BlockInfo> blocks, float timeStamp, int index,
                          bool isTheLast);
};
