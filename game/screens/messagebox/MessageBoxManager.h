#pragma once
// Every question, warning and waiting notice of the game: one modal dialog with a title, a body and
// up to three buttons, opened here and answered through the game state's one result callback.
#include <functional>
#include <string>
#include <vector>

#include "core/MessageBoxTypes.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"

class MessageBoxUI;

class MessageBoxManager : public engine::Component {
    ENGINE_COMPONENT(MessageBoxManager)
public:
    engine::Prefab msgBox;                                  // the dialog template (scene data)
    std::vector<engine::Ref<MessageBoxUI>> loadedMsgBoxes;  // the dialogs shown now

    static void DeclareFields(engine::FieldList<MessageBoxManager>& f) {
        f.Add("msgBox", &MessageBoxManager::msgBox);
    }

    // The manager of the running game (it lives on the persistent root); null before it exists.
    static MessageBoxManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Fills the shared info and callback slots (an empty callback empties the slot) and creates a
    // dialog from the template at the top level of the current scene.
    MessageBoxUI* Open(const std::string& title, const std::string& content, MessageBoxType type,
                       std::function<void(MessageBoxResult)> OnResult);
    // Closes `box` with Ok.
    void Close(MessageBoxUI* box);
    // Whether a dialog is up and not on its way out.
    bool AnyShown() const;
    void Register(MessageBoxUI* box);
    void Unregister(MessageBoxUI* box);
};
