/*
 * Instantiates the current skin's template as a child of the avatar and keeps its animator for
 * Impact. If Start stops early, because the path is empty or loading fails, the animator reference
 * stays empty and Impact does nothing.
 */
#include "stage/player/PlayerSkin.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "stage/StageProfile.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(PlayerSkin)

std::string PlayerSkin::TemplateFor(const std::string& skinId) { return CatalogueTemplate(skinId); }

void PlayerSkin::Start() {
    std::string path = TemplateFor(StageCurrentSkin());
    if (path.empty()) return;
    std::string error;
    engine::Prefab prefab = engine::Resources::LoadTemplate(path, &error);
    if (!prefab) {
        engine::log::Warning("Skin template " + path + " could not be loaded: " + error);
        return;
    }
    engine::GameObject* copy = engine::World::Instantiate(prefab, std::nullopt, std::nullopt, &transform());
    if (!copy) return;
    // Zero in the parent's space puts the skin exactly on the avatar, whatever position the
    // template was saved with.
    copy->transform.localPosition = {0, 0, 0};
    skinObject = copy;
    animator = copy->GetComponentInChildren<Animator>();
}

void PlayerSkin::Impact() {
    if (auto* a = animator.Get()) a->SetTrigger("Impact");
}
