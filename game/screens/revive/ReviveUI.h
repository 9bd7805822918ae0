#pragma once
// The offer after the first death of a run: continue from the last checkpoint for a rewarded ad
// or for 50 gems. Declining is offered only once a five-second countdown has run out; the revive
// buttons stay usable after it.
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/messagebox/AdWaiting.h"

class SwitchScene;

class ReviveUI : public engine::Component {
    ENGINE_COMPONENT(ReviveUI)
public:
    static constexpr int kRevivePrice = 50;  // gems
    static constexpr float kCountdownSeconds = 5;

    // Scene data.
    engine::Ref<engine::GameObject> CancelBtn;     // the decline button, hidden until the countdown ends
    engine::Ref<engine::UIText> TextCounter;       // whole seconds left
    engine::Ref<engine::UIImage> CircleCounter;    // radial fill: seconds left / 5
    engine::Ref<engine::UIButton> ContinueButton;  // revive by a rewarded ad
    engine::Ref<engine::UIButton> PayButton;       // revive for gems
    engine::Ref<engine::UIText> GemText;           // the player's gems (optional)

    static void DeclareFields(engine::FieldList<ReviveUI>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Continue();      // rewarded ad
    void PaidToRevive();  // gems
    void Summarize();     // decline: the game is over

    float Counter() const { return counter_; }

private:
    engine::Routine CountSound();
    void Revive();
    void Wire(engine::UIButton* button, void (ReviveUI::*handler)());

    void ShowGems();

    float counter_ = kCountdownSeconds;
    int shownGems_ = -1;
    bool counting_ = false;
    bool leaving_ = false;  // a revive or the decline is under way: the buttons do nothing more
    bool enabledOnce_ = false;
    std::shared_ptr<AdWaiting> ads_ = std::make_shared<AdWaiting>();  // holds the waiting notice (`popup`)
    engine::Ref<SwitchScene> sceneSwitcher_;
};
