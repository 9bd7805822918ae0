#pragma once
// Dresses the avatar in the skin chosen in the shop and plays its impact animation.
#include "engine/core/Component.h"

class Animator;

class PlayerSkin : public engine::Component {
    ENGINE_COMPONENT(PlayerSkin)
public:
    engine::Ref<Animator> animator;
    engine::Ref<engine::GameObject> skinObject;

    static void DeclareFields(engine::FieldList<PlayerSkin>& f) {}
    void Start() override;
    void Impact();
    // The template path of a skin id in the shop catalogue ("Skins/sk01-shiningdot"), or empty.
    static std::string TemplateFor(const std::string& skinId);
};
