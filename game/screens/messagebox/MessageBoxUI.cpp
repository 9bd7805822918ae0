/*
 * Runs one dialog from fade-in to answer. Start registers it, fills in the texts and shows the
 * buttons its type calls for; each button calls Close with its result. Close starts the fade-out,
 * and Closing waits, delivers the result to the game state's callback, unregisters the box and
 * destroys it. Update drives both fades from the closing_ flag.
 */
#include "screens/messagebox/MessageBoxUI.h"

#include "audio/AudioController.h"
#include "audio/SfxController.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(MessageBoxUI)

namespace {
constexpr float kFadeIn = 0.25f;
constexpr float kCloseWait = 0.5f;

void PlayOpenSound() {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play("fx-dialog-open");
}
}  // namespace

void MessageBoxUI::DeclareFields(engine::FieldList<MessageBoxUI>& f) {
    f.Add("Title", &MessageBoxUI::Title)
        .Add("Content", &MessageBoxUI::Content)
        .Add("OkButton", &MessageBoxUI::OkButton)
        .Add("NoButton", &MessageBoxUI::NoButton)
        .Add("OkAdButton", &MessageBoxUI::OkAdButton)
        .Add("Group", &MessageBoxUI::Group);
}

MessageBoxUI::Buttons MessageBoxUI::ButtonsFor(MessageBoxType type) {
    switch (type) {
        case MessageBoxType::OkButton:
            return {true, false, false};
        case MessageBoxType::YesNo:
            return {true, true, false};
        case MessageBoxType::YesNoCancel:
            return {true, false, false};
        case MessageBoxType::AdYesNo:
            return {false, true, true};
        case MessageBoxType::Mask:
        // These types have no buttons, so such a box stays until code calls Close.
        case MessageBoxType::NoButton:
            break;
    }
    return {false, false, false};
}

void MessageBoxUI::Wire(engine::GameObject* button, MessageBoxResult result) {
    if (!button) return;
    auto* b = button->GetComponent<engine::UIButton>();
    if (!b) return;
    // A Ref keeps a press harmless if the dialog has already been destroyed.
    engine::Ref<MessageBoxUI> self(this);
    b->onClick = [self, result] {
        if (self) self->Close(result);
    };
}

void MessageBoxUI::Start() {
    if (MessageBoxManager* manager = MessageBoxManager::Instance()) manager->Register(this);
    MessageBoxInfo info = info_.value_or(MessageBoxInfo{});
    // The shared slot is read only when the box has no text of its own, as with a dialog that did
    // not come from the manager's Open.
    if (GameState* state = GameContext::State(); state && !info_) info = state->MessageBox;
    if (Title) Title->text = info.Title;
    if (Content) Content->text = info.Content;
    Buttons shown = ButtonsFor(info.Type);
    if (OkButton) OkButton->SetActive(shown.ok);
    if (NoButton) NoButton->SetActive(shown.no);
    if (OkAdButton) OkAdButton->SetActive(shown.ad);
    Wire(OkButton.Get(), MessageBoxResult::Ok);
    // The ad button answers Ok as well, so callers test one value for consent whichever button was
    // shown.
    Wire(OkAdButton.Get(), MessageBoxResult::Ok);
    Wire(NoButton.Get(), MessageBoxResult::No);
    // Starts invisible; Update raises the alpha from here.
    if (Group) Group->alpha = 0;
    PlayOpenSound();
}

void MessageBoxUI::Update() {
    if (!Group) return;
    // Unscaled time keeps the fades running while the game is stopped at time scale 0.
    float dt = engine::Time::UnscaledDeltaTime();
    if (closing_) {
        closingFor_ += dt;
        // Fades out over 0.5 × 0.8 = 0.4 s, a little before the wait ends. After 0.1 s the alpha
        // is 0.75; max keeps it from going below 0.
        Group->alpha = std::max(0.0f, 1.0f - closingFor_ / (kCloseWait * 0.8f));
    } else if (openedFor_ < kFadeIn) {
        openedFor_ += dt;
        // Reaches full alpha after 0.25 s; min caps the last step, which may overshoot.
        Group->alpha = std::min(1.0f, openedFor_ / kFadeIn);
    }
}

void MessageBoxUI::Close(MessageBoxResult result) {
    // One result per dialog: a second press during the closing sequence is ignored.
    if (closing_) return;
    closing_ = true;
    // The result is stored at once, while the callback runs only after the closing wait.
    if (GameState* state = GameContext::State()) state->MessageResult = result;
    if (auto* animator = GetComponent<Animator>()) animator->SetTrigger("Close");
    PlayOpenSound();
    StartCoroutine(Closing(result));
}

engine::Routine MessageBoxUI::Closing(MessageBoxResult result) {
    // Blocks the buttons while the box fades but is still there.
    if (Group) Group->interactable = false;
    // Game time, as the screens' animations run; a box over a stopped game (time scale 0) would
    // otherwise never answer, so there it waits in real time.
    if (engine::Time::TimeScale() > 0)
        co_await engine::WaitForSeconds(kCloseWait);
    else
        co_await engine::WaitForSecondsRealtime(kCloseWait);
    // The callback runs while the dialog still exists; destroying the object comes last, since
    // this routine belongs to it.
    if (GameState* state = GameContext::State()) state->OnMessageResultReceived(result);
    if (MessageBoxManager* manager = MessageBoxManager::Instance()) manager->Unregister(this);
    // A dialog that came with a scene of its own (the "OkMessage" notice) takes the scene along.
    if (sceneHosted_) engine::SceneManager::UnloadSceneAsync(engine::Scene(gameObject()->sceneId()));
    engine::World::Destroy(gameObject());
}
