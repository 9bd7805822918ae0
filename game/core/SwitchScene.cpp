/*
 * Turns interface actions into asynchronous scene loads and unloads; a full scene change first
 * shows the optional loading canvas and turns off this object's canvas group, so its buttons take
 * no second press meanwhile.
 */
#include "core/SwitchScene.h"

#include "engine/graphics/UI.h"

ENGINE_REGISTER_COMPONENT(SwitchScene)

void SwitchScene::GotoScene(const std::string& sceneName) {
    if (LoadingCanvas) LoadingCanvas->SetActive(true);
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->interactable = false;
    engine::SceneManager::LoadSceneAsync(sceneName);
}

void SwitchScene::Popup(const std::string& popupScene) {
    engine::SceneManager::LoadSceneAsync(popupScene, engine::LoadSceneMode::Additive);
}

void SwitchScene::Unload(const std::string& scene) { engine::SceneManager::UnloadSceneAsync(scene); }
void SwitchScene::Unload(engine::Scene scene) { engine::SceneManager::UnloadSceneAsync(scene); }
