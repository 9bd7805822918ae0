#pragma once
// The credits after a new player's first game. The column of names fades in and rolls up the
// screen while the results are on their way; once the results screen is loaded the credits close
// their own scene, so no part of them stays behind (or over) the results. Opening them schedules
// the day-1 and day-3 reminders.
#include <string>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class CreditsScreen : public engine::Component {
    ENGINE_COMPONENT(CreditsScreen)
public:
    engine::Ref<engine::UIRect> Roll;       // the column of names, moved up over time
    engine::Ref<engine::CanvasGroup> Fade;  // faded in when the credits open
    float RollSpeed = 60;                   // reference units per second
    float FadeInTime = 0.5f;                // seconds
    std::string ClosesWith = "GameOver";    // the scene whose arrival ends the credits

    static void DeclareFields(engine::FieldList<CreditsScreen>& f);
    void Awake() override;
    void Update() override;
    bool Closing() const { return closing_; }

private:
    // Schedules the reminders that bring a new player back after a day and after three.
    void RegisterReminders();

    float shownFor_ = 0;
    bool closing_ = false;
};
