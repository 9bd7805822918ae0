#include "screens/credits/CreditsScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(CreditsScreen)

void CreditsScreen::DeclareFields(engine::FieldList<CreditsScreen>& f) {
    f.Add("Roll", &CreditsScreen::Roll)
        .Add("Fade", &CreditsScreen::Fade)
        .Add("RollSpeed", &CreditsScreen::RollSpeed)
        .Add("FadeInTime", &CreditsScreen::FadeInTime)
        .Add("ClosesWith", &CreditsScreen::ClosesWith);
}

void CreditsScreen::Awake() {
    if (Fade) Fade->alpha = FadeInTime > 0 ? 0.0f : 1.0f;
}

void CreditsScreen::Update() {
    if (closing_) return;
    if (engine::SceneManager::GetSceneByName(ClosesWith).isLoaded()) {
        closing_ = true;
        engine::SceneManager::UnloadSceneAsync(engine::Scene(gameObject()->sceneId()));
        return;
    }
    const float dt = engine::Time::DeltaTime();
    shownFor_ += dt;
    if (Fade) Fade->alpha = FadeInTime > 0 ? std::min(1.0f, shownFor_ / FadeInTime) : 1.0f;
    if (Roll) Roll->anchoredPosition.y += RollSpeed * dt;
}
