/*
 * Closes the "Skin" scene from its button: Close starts a coroutine that triggers the animation,
 * waits 0.5 s and requests the unload.
 */
#include "screens/shop/SkinUI.h"

#include "engine/core/Scene.h"
#include "engine/graphics/UI.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(SkinUI)

void SkinUI::Start() {
    engine::UIButton* b = CloseButton ? CloseButton->GetComponent<engine::UIButton>() : nullptr;
    if (!b) return;
    engine::Ref<SkinUI> self(this);
    b->onClick = [self] {
        if (SkinUI* s = self.Get()) s->Close();
    };
}

void SkinUI::Close() {
    if (closing_) return;
    // Stays set, so further presses during the wait do not start a second routine.
    closing_ = true;
    StartCoroutine(CloseRoutine());
}

engine::Routine SkinUI::CloseRoutine() {
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    co_await engine::WaitForSeconds(0.5f);
    engine::SceneManager::UnloadSceneAsync("Skin");
}
