/*
 * Declares the components behind the HUD's banner and messages, plus a debug overlay. The banner
 * keeps a level derived from the run's speed, short messages destroy their own object when their
 * animation ends, and the message view clears and spawns hints. The overlay keeps its own hidden
 * flag and applies it to two canvas groups.
 */
#pragma once
// The HUD's messages: the endless-mode banner, the move-around hint and self-removing messages.
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/graphics/UI.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class Animator;

class EndlessAnnoucement : public engine::Component {
    ENGINE_COMPONENT(EndlessAnnoucement)
public:
    // The speed scales of endless mode, index 0..9.
    static constexpr float kSpeeds[10] = {1.25f, 1.40f, 1.55f, 1.70f, 1.85f,
                                          2.00f, 2.15f, 2.30f, 2.45f, 2.60f};

    // Indexed by level, not by kSpeeds: entry 0 belongs to speed 1.40, since 1.25 is level -1 and
    // has a fixed text.
    std::vector<std::string> Annoucements;
    engine::Ref<engine::UIText> AnnouncementText;
    static void DeclareFields(engine::FieldList<EndlessAnnoucement>& f);

    int EndlessLevel() const { return endlessLevel_; }
    void OnEnable() override;
    void Announce();
    static int GetEndlessAnnouncement();
    // The text Announce shows for a level and a banner list (for tests).
    static std::string TextFor(int level, const std::vector<std::string>& annoucements,
                               int* clamped = nullptr);

private:
    // -1 stands for the first speed, and is also the value before the first enable.
    int endlessLevel_ = -1;
    bool enabledOnce_ = false;
};

// HudFade calls OnAnimationEnd when a one-shot fade finishes with a restAlpha of 0 or less, which
// destroys the whole object and not just this component.
class ShortMessage : public engine::Component {
    ENGINE_COMPONENT(ShortMessage)
public:
    float AppearAtOrder = 0;
    bool Tutorial = false;
    static void DeclareFields(engine::FieldList<ShortMessage>& f) {
        f.Add("AppearAtOrder", &ShortMessage::AppearAtOrder).Add("Tutorial", &ShortMessage::Tutorial);
    }
    void OnAnimationEnd();
};

class MessageView : public Ravlune::AMVC::ViewOf<GameplayApplication> {
    ENGINE_COMPONENT(MessageView)
public:
    void OnEnable() override;
    void SpawnMessage();

private:
    bool enabledOnce_ = false;
};

// Debug overlay: shape set and god mode switches.
class DebugCanvas : public engine::Component {
    ENGINE_COMPONENT(DebugCanvas)
public:
    engine::Ref<engine::UIButton> HideButton;
    engine::Ref<engine::UIButton> GodMode;
    engine::Ref<engine::UIText> GodModeLabel;
    engine::Ref<engine::CanvasGroup> CanvasGroup;
    // Follows the alpha of CanvasGroup when hidden or shown, but its interactable flag is left as
    // it is.
    engine::Ref<engine::CanvasGroup> AlwaysCast;
    static void DeclareFields(engine::FieldList<DebugCanvas>& f);
    void Awake() override;
    void SetHidden(bool hidden);
    bool Hidden() const { return hidden_; }

private:
    void RefreshLabel();
    bool hidden_ = false;
};
