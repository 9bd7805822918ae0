/*
 * Fades the credits in and rolls their column up frame by frame until the scene named by
 * ClosesWith is loaded, then unloads the scene the component lives in. Awake sets the starting
 * alpha and asks for the reminders; Update does the rest.
 */
#include "screens/credits/CreditsScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "meta/components/ProfileComponent.h"
#include "services/notifications/AndroidNotificationManager.h"
#include "services/notifications/NotificationCenter.h"

ENGINE_REGISTER_COMPONENT(CreditsScreen)

void CreditsScreen::DeclareFields(engine::FieldList<CreditsScreen>& f) {
    f.Add("Roll", &CreditsScreen::Roll)
        .Add("Fade", &CreditsScreen::Fade)
        .Add("RollSpeed", &CreditsScreen::RollSpeed)
        .Add("FadeInTime", &CreditsScreen::FadeInTime)
        .Add("ClosesWith", &CreditsScreen::ClosesWith);
}

void CreditsScreen::Awake() {
    // A fade time of zero or less shows the credits at once, which also keeps Update from dividing
    // by zero.
    if (Fade) Fade->alpha = FadeInTime > 0 ? 0.0f : 1.0f;
    RegisterReminders();
}

void CreditsScreen::RegisterReminders() {
    // The credits follow a new player's first game, while the profile still says so.
    auto* profile = Ravlune::Components::Profile::Current();
    auto* center = NotificationCenter::Instance;
    if (!profile || !profile->IsFirstTime || !center || !center->Android) return;
    center->Android->Register("day1");
    center->Android->Register("day3");
}

void CreditsScreen::Update() {
    // The unload is asynchronous, so Update may run again before it ends; the flag keeps the
    // request single.
    if (closing_) return;
    if (engine::SceneManager::GetSceneByName(ClosesWith).isLoaded()) {
        closing_ = true;
        engine::SceneManager::UnloadSceneAsync(engine::Scene(gameObject()->sceneId()));
        return;
    }
    const float dt = engine::Time::DeltaTime();
    shownFor_ += dt;
    // With 0.5 s of fade, 0.25 s gives alpha 0.5; the cap holds it at 1 afterwards.
    if (Fade) Fade->alpha = FadeInTime > 0 ? std::min(1.0f, shownFor_ / FadeInTime) : 1.0f;
    if (Roll) Roll->anchoredPosition.y += RollSpeed * dt;
}
