#pragma once
// Scene changes from interface buttons: go to a scene, pop one up on top, or close one.
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

class SwitchScene : public engine::Component {
    ENGINE_COMPONENT(SwitchScene)
public:
    engine::Ref<engine::GameObject> LoadingCanvas;  // optional
    static void DeclareFields(engine::FieldList<SwitchScene>& f) {
        f.Add("LoadingCanvas", &SwitchScene::LoadingCanvas);
    }

    void GotoScene(const std::string& sceneName);
    void Popup(const std::string& popupScene);
    void Unload(const std::string& scene);
    void Unload(engine::Scene scene);
};
