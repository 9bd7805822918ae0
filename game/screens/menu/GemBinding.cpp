/*
 * Copies the profile's gem count into a text label on every update, so changes appear without any
 * notification.
 */
#include "screens/menu/GemBinding.h"

#include <string>

#include "meta/components/ProfileComponent.h"

ENGINE_REGISTER_COMPONENT(GemBinding)

void GemBinding::Awake() {
    // A label set in the scene data wins.
    if (!quantity) quantity = engine::Ref<engine::UIText>(GetComponent<engine::UIText>());
}

void GemBinding::Update() {
    auto* profile = Ravlune::Components::Profile::Current();
    if (engine::UIText* label = quantity.Get(); label && profile) label->text = std::to_string(profile->Gem);
}
