#pragma once
// One shown dialog: takes its texts and buttons from the game state's message-box slot when it
// first runs, and delivers one result half a second after it is closed, then goes.
#include <optional>
#include <string>

#include "core/MessageBoxTypes.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class MessageBoxUI : public engine::Component {
    ENGINE_COMPONENT(MessageBoxUI)
public:
    engine::Ref<engine::UIText> Title;
    engine::Ref<engine::UIText> Content;
    engine::Ref<engine::GameObject> OkButton;
    engine::Ref<engine::GameObject> NoButton;
    engine::Ref<engine::GameObject> OkAdButton;
    engine::Ref<engine::CanvasGroup> Group;  // faded in on opening and out on closing (optional)
    engine::Ref<MessageBoxUI> popup;         // kept by its own ad-waiting handlers

    static void DeclareFields(engine::FieldList<MessageBoxUI>& f);

    void Start() override;
    void Update() override;

    void Close(MessageBoxResult result);
    void Close(int result) { Close(static_cast<MessageBoxResult>(result)); }
    bool IsClosing() const { return closing_; }
    // Set by the manager on the dialogs it creates; a dialog loaded with a scene is that scene's.
    // The texts are the ones given to Open, even when a later box is opened in the same frame.
    void MarkOpenedByManager(MessageBoxInfo info) {
        sceneHosted_ = false;
        info_ = std::move(info);
    }

    // Which buttons a box of this type shows: OK, No, Ad.
    struct Buttons {
        bool ok, no, ad;
    };
    static Buttons ButtonsFor(MessageBoxType type);

private:
    engine::Routine Closing(MessageBoxResult result);
    void Wire(engine::GameObject* button, MessageBoxResult result);
    bool closing_ = false;
    bool sceneHosted_ = true;
    std::optional<MessageBoxInfo> info_;
    float openedFor_ = 0;
    float closingFor_ = 0;
};
