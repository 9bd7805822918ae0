/*
 * Creates message boxes and tracks those on screen. Open stores the text and the answer callback
 * in the game state, then instantiates the dialog, which registers itself when it starts and
 * unregisters when its closing ends.
 */
#include "screens/messagebox/MessageBoxManager.h"

#include <algorithm>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "screens/messagebox/MessageBoxUI.h"

ENGINE_REGISTER_COMPONENT(MessageBoxManager)

MessageBoxManager* MessageBoxManager::Instance() { return GameContext::Get<MessageBoxManager>(); }

void MessageBoxManager::Awake() { GameContext::Register(this); }

void MessageBoxManager::OnDestroy() { GameContext::Unregister(this); }

MessageBoxUI* MessageBoxManager::Open(const std::string& title, const std::string& content,
                                      MessageBoxType type, std::function<void(MessageBoxResult)> OnResult) {
    MessageBoxInfo info{title, content, type};
    // There is one callback slot, so opening a second box replaces the callback of a first that
    // has not answered yet.
    if (GameState* state = GameContext::State()) {
        state->MessageBox = info;
        state->OnResultReceived = std::move(OnResult);
    }
    if (!msgBox) {
        engine::log::Error("The message box \"" + title +
                           "\" cannot be shown: the manager has no dialog template");
        return nullptr;
    }
    // At the top level of the active scene, so the dialog goes when that screen goes.
    engine::GameObject* dialog = engine::World::Instantiate(msgBox, std::nullopt, std::nullopt, nullptr);
    if (!dialog) return nullptr;
    MessageBoxUI* box = dialog->GetComponentInChildren<MessageBoxUI>(true);
    // The box also gets its own copy of the text, so a later Open cannot change what it shows.
    if (box) box->MarkOpenedByManager(std::move(info));
    return box;
}

void MessageBoxManager::Close(MessageBoxUI* box) {
    if (box) box->Close(MessageBoxResult::Ok);
}

void MessageBoxManager::Register(MessageBoxUI* box) {
    if (box) loadedMsgBoxes.emplace_back(box);
}

void MessageBoxManager::Unregister(MessageBoxUI* box) {
    // Entries whose box no longer exists are swept out as well, since such a box may never have
    // unregistered.
    std::erase_if(loadedMsgBoxes, [box](const engine::Ref<MessageBoxUI>& r) { return !r || r.Get() == box; });
}

bool MessageBoxManager::AnyShown() const {
    return std::any_of(loadedMsgBoxes.begin(), loadedMsgBoxes.end(), [](const engine::Ref<MessageBoxUI>& r) {
        const MessageBoxUI* box = r.Get();
        // A closing box stays registered until its wait is over, so it has to be skipped here.
        return box && !box->IsClosing();
    });
}
