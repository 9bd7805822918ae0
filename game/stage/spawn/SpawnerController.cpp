#include "stage/spawn/SpawnerController.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "stage/Stage.h"
#include "stage/StageProfile.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/spawn/SpawnedObstacle.h"

ENGINE_REGISTER_COMPONENT(SpawnerController)

namespace {
int ClampLane(int lane) { return std::clamp(lane, 1, 9); }
// Seconds per beat when no run tells the tempo (120 beats a minute).
constexpr float kDefaultBeatDuration = 0.5f;
}  // namespace

void SpawnerController::Start() {
    spawnPoints.clear();
    engine::World::VisitTree(gameObject(), true, [&](engine::GameObject* go) {
        spawnPoints.push_back(go);
        return true;
    });
}

void SpawnerController::SpawnAt(float velocity, float delay, float shockLevel,
                                std::vector<Ravlune::Utils::BlockInfo> blocks, float timeStamp, int index,
                                bool isTheLast) {
    StartCoroutine(Spawn(velocity, delay, shockLevel, std::move(blocks), timeStamp, index, isTheLast));
}

void SpawnerController::SpawnModeSpawnAt(const engine::Prefab& ThingsToSpawn, engine::Vec2 position,
                                         float delay) {
    // The composite spawner of the second timeline is not part of this stage yet; the copy is made.
    engine::World::Instantiate(ThingsToSpawn, engine::Vec3(position), 0.0f);
    (void)delay;
}

int SpawnerController::ChooseLane() {
    const int L = lastSpawnIndex;
    RunEvents* run = Stage::Run();
    const std::optional<engine::Vec2> player = run ? run->PlayerPosition() : std::nullopt;
    // 1. Aim at the player about a third of the time.
    float F = engine::Random::Value();
    if (F < 0.35f && player) {
        float px = player->x;
        int I = 0;
        float best = INFINITY;
        for (std::size_t i = 0; i < spawnPoints.size(); ++i) {
            auto* go = spawnPoints[i].Get();
            if (!go) continue;
            float d = std::fabs(go->transform.position().x - px);
            if (d < best) {  // strictly smaller: the lower index wins a tie
                best = d;
                I = static_cast<int>(i);
            }
        }
        float G = engine::Random::Value();
        if (G > 0.5f) I = ClampLane(engine::Random::Range(I - 1, I + 2));
        return I;
    }
    // 2. Stay near the last lane.
    int N = engine::Random::Range(0, 100);
    int threshold = StageFirstTime() ? 70 : 35;
    if (N < threshold && L != 0) return ClampLane(engine::Random::Range(L - 1, L + 2));
    // 3. The right edge.
    N = engine::Random::Range(0, 100);
    if (N <= 34 && L != 0) return 9;
    // 4. The far side.
    N = engine::Random::Range(0, 90);
    if (N <= 49 && L != 0) return L < 5 ? 9 : 1;
    // 5. Anywhere.
    return engine::Random::Range(1, 10);
}

engine::Routine SpawnerController::Spawn(float velocity, float delay, float shockLevel,
                                         std::vector<Ravlune::Utils::BlockInfo> blocks, float timeStamp,
                                         int index, bool isTheLast) {
    if (delay > 0)
        co_await engine::WaitForSeconds(delay);
    else
        co_await engine::NextFrame();
    GameState* gm = GameContext::State();
    if (!gm) co_return;
    // The note was due at `timeStamp` on the beat clock; releases happen on whole physics steps and
    // the line appears a frame later, so it starts as far down as it would already have travelled,
    // and reaches the beat line on the note's time.
    float late = 0;
    if (RunEvents* run = Stage::Run())
        if (std::optional<float> clock = run->BeatClock()) late = std::max(0.0f, *clock - timeStamp);
    const float startY = kSpawnHeight - std::fabs(velocity) * late;
    engine::GameObject* lineObject =
        engine::World::Instantiate(gm->SafeLine, engine::Vec3(0, startY, 0), 0.0f);
    if (!lineObject) co_return;
    auto* line = lineObject->GetComponent<SafeLine>();
    if (!line) co_return;  // a broken template: nothing more for this note
    line->TimeStamp = timeStamp;
    line->Index = index;
    line->Velocity = velocity;
    line->ShockLevel = shockLevel;
    line->BlockAtSpawnIndex = blocks;
    line->IsTheLast = isTheLast;
    engine::log::Info("Spawn " + lineObject->name);

    const bool firstTime = StageFirstTime();
    for (const auto& info : blocks) {
        int lane = info.SpawnIndex;
        if (lane == 0) lane = ChooseLane();
        lastSpawnIndex = lane;
        if (info.TypeIndex < 0 || info.TypeIndex >= static_cast<int>(gm->Blocks.size())) co_return;
        if (lane < 0 || lane >= static_cast<int>(spawnPoints.size()) ||
            !spawnPoints[static_cast<std::size_t>(lane)])
            co_return;
        engine::Vec3 at = spawnPoints[static_cast<std::size_t>(lane)]->transform.position();
        engine::GameObject* block =
            engine::World::Instantiate(gm->Blocks[static_cast<std::size_t>(info.TypeIndex)], at, 0.0f);
        if (!block) co_return;
        block->transform.SetParent(&lineObject->transform, true);
        block->transform.localPosition = {block->transform.localPosition.x, 0, 0};
        if (firstTime) block->transform.localScale = {0.9f, 0.9f, 0};
        line->Children.push_back(block);
        // Each obstacle sets itself up from what it was spawned for.
        SpawnInfo spawned{velocity, kDefaultBeatDuration, info};
        if (RunEvents* run = Stage::Run()) spawned.beatDuration = run->SecondsPerBeat();
        for (SpawnedObstacle* obstacle : block->GetComponents<SpawnedObstacle>())
            obstacle->OnSpawned(spawned);
    }
}
