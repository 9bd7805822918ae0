#include "stage/background/ResourcesManager.h"

#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "meta/settings/PlayerComfort.h"

ENGINE_REGISTER_COMPONENT(ResourcesManager)

void ResourcesManager::DeclareFields(engine::FieldList<ResourcesManager>& f) {
    f.Add("flashShapes", &ResourcesManager::flashShapes)
        .Add("CurrentShapeIndex", &ResourcesManager::CurrentShapeIndex);
}

void ResourcesManager::Awake() {
    engine::SceneManager::SubscribeSceneLoaded(
        engine::Ref<engine::Component>(this), [](engine::Scene, engine::LoadSceneMode) {
            for (auto* go : engine::World::FindGameObjectsWithTag("DebugCanvas")) go->SetActive(false);
        });
}

void ResourcesManager::Start() { StartCoroutine(Alternate()); }

std::string ResourcesManager::CurrentShape() const {
    if (flashShapes.empty()) return {};
    // An index set out of range (by the developer panel) reads the first shape instead of
    // running off the list.
    if (CurrentShapeIndex < 0 || CurrentShapeIndex >= static_cast<int>(flashShapes.size()))
        return flashShapes.front();
    return flashShapes[static_cast<std::size_t>(CurrentShapeIndex)];
}

engine::Routine ResourcesManager::Alternate() {
    co_await engine::WaitForEndOfFrame();
    GameState* gm = GameContext::State();
    if (!gm || !gm->AutoShape) co_return;
    for (;;) {
        co_await engine::WaitForSeconds(kAlternateSeconds);
        // Reduced flashing keeps one shape instead of swapping them.
        if (!Ravlune::Comfort::ReduceFlashing()) CurrentShapeIndex = (CurrentShapeIndex + 1) % 2;
    }
}
