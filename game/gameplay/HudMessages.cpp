/*
 * Picks the endless banner's text from the run's speed, spawns the move-around hint, and wires the
 * debug overlay's buttons. The banner matches GameContext's SpeedScale to the nearest entry of
 * kSpeeds, turns that into a level and looks the level up in its text list. It sets the text
 * quietly on first enable, and again with animation on Announce. The debug overlay flips a flag on
 * the shared game state and then redraws its label from that flag.
 */
#include "gameplay/HudMessages.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "gameplay/HudFade.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(EndlessAnnoucement)
ENGINE_REGISTER_COMPONENT(ShortMessage)
ENGINE_REGISTER_COMPONENT(MessageView)
ENGINE_REGISTER_COMPONENT(DebugCanvas)

// ---- endless banner -----------------------------------------------------------------------------

void EndlessAnnoucement::DeclareFields(engine::FieldList<EndlessAnnoucement>& f) {
    f.Add("Annoucements", &EndlessAnnoucement::Annoucements)
        .Add("AnnouncementText", &EndlessAnnoucement::AnnouncementText);
}

// Finds the table entry nearest to the current speed and returns its index less one, so the result
// runs from -1 to 8. A speed of 1.25 or below gives -1, 1.40 gives 0 and 2.60 gives 8. Searching
// for the nearest entry avoids comparing floats for equality.
int EndlessAnnoucement::GetEndlessAnnouncement() {
    int best = 0;
    float bestDistance = std::fabs(kSpeeds[0] - GameContext::Run().SpeedScale);
    for (int j = 1; j < 10; ++j) {
        float d = std::fabs(kSpeeds[j] - GameContext::Run().SpeedScale);
        if (d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    return best - 1;
}

std::string EndlessAnnoucement::TextFor(int level, const std::vector<std::string>& annoucements,
                                        int* clamped) {
    // The first speed has no entry in the list, and an empty list has nothing to index, so both
    // get the fixed text. The level is then reported back unclamped.
    if (level == -1 || annoucements.empty()) {
        if (clamped) *clamped = level;
        return "Endless +25%";
    }
    // Levels past the end repeat the last banner: with five texts, level 8 becomes 4.
    int c = std::clamp(level, 0, static_cast<int>(annoucements.size()) - 1);
    if (clamped) *clamped = c;
    return annoucements[static_cast<std::size_t>(c)];
}

void EndlessAnnoucement::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    endlessLevel_ = GetEndlessAnnouncement();
    // The banner rests quietly with the current speed (a revived endless run shows it without an
    // announcement); Announce is what draws the eye.
    if (AnnouncementText) AnnouncementText->text = TextFor(endlessLevel_, Annoucements);
}

void EndlessAnnoucement::Announce() {
    int clamped = -1;
    std::string text = TextFor(GetEndlessAnnouncement(), Annoucements, &clamped);
    endlessLevel_ = clamped;
    if (AnnouncementText) AnnouncementText->text = text;
    // The Animator and the HudFade are each optional; if both are on the object, both are started.
    if (auto* anim = GetComponent<Animator>()) anim->SetTrigger("Announce");
    if (auto* fade = GetComponent<HudFade>()) fade->Play();
}

// ---- messages -----------------------------------------------------------------------------------

void ShortMessage::OnAnimationEnd() { engine::World::Destroy(gameObject()); }

// Clears out the messages already under this view, on the first enable only, so messages added
// later survive the view being switched off and on.
void MessageView::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    for (ShortMessage* m : GetComponentsInChildren<ShortMessage>(true))
        engine::World::Destroy(m->gameObject());
}

void MessageView::SpawnMessage() {
    engine::GameObject* root = engine::World::Find("MessageUI");
    for (const char* name : {"MoveAroundTutorial", "MoveAround Figure"}) {
        engine::Prefab p = engine::Resources::LoadTemplate(name);
        // A template that fails to load is skipped and the other one is still spawned.
        if (!p) continue;
        engine::GameObject* m =
            engine::World::Instantiate(p, std::nullopt, std::nullopt, root ? &root->transform : nullptr);
        if (auto* rect = m->GetComponent<engine::UIRect>()) rect->anchoredPosition = {0, 0};
    }
}

// ---- debug overlay ------------------------------------------------------------------------------

void DebugCanvas::DeclareFields(engine::FieldList<DebugCanvas>& f) {
    f.Add("HideButton", &DebugCanvas::HideButton)
        .Add("GodMode", &DebugCanvas::GodMode)
        .Add("GodModeLabel", &DebugCanvas::GodModeLabel)
        .Add("CanvasGroup", &DebugCanvas::CanvasGroup)
        .Add("AlwaysCast", &DebugCanvas::AlwaysCast);
}

void DebugCanvas::Awake() {
    // The click handlers outlive this call, so they hold a Ref and test it before touching the
    // overlay.
    auto self = engine::Ref<DebugCanvas>(this);
    if (GodMode)
        GodMode->onClick = [self] {
            if (!self) return;
            if (auto* gm = GameContext::State()) gm->GodMode = !gm->GodMode;
            self->RefreshLabel();
        };
    if (HideButton)
        HideButton->onClick = [self] {
            if (self) self->SetHidden(!self->Hidden());
        };
    RefreshLabel();
}

void DebugCanvas::RefreshLabel() {
    // Without a game state the label reads off.
    auto* gm = GameContext::State();
    if (GodModeLabel) GodModeLabel->text = gm && gm->GodMode ? "God mode: on" : "God mode: off";
}

void DebugCanvas::SetHidden(bool hidden) {
    hidden_ = hidden;
    if (CanvasGroup) {
        CanvasGroup->interactable = !hidden;
        CanvasGroup->alpha = hidden ? 0 : 1;
    }
    if (AlwaysCast) AlwaysCast->alpha = hidden ? 0 : 1;
}
