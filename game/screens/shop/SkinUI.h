#pragma once
// The small screen of the scene "Skin": its close button plays the closing animation and, 0.5 s
// later, unloads the scene.
#include "engine/core/Routine.h"
#include "engine/core/World.h"

class SkinUI : public engine::Component {
    ENGINE_COMPONENT(SkinUI)
public:
    engine::Ref<engine::GameObject> CloseButton;  // scene data
    static void DeclareFields(engine::FieldList<SkinUI>& f) { f.Add("CloseButton", &SkinUI::CloseButton); }

    void Start() override;
    void Close();

private:
    engine::Routine CloseRoutine();
    bool closing_ = false;
};
