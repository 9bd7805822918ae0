/*
 * Labels the menu's own-songs entry and opens the browser scene from it. Awake wires the buttons
 * to LoadSong, and Start reads the profile once to choose between the free and the ad look. That
 * choice is display only: whether an ad is really needed is decided by BrowserItemLinker when a
 * file is tapped.
 */
#include "screens/browser/LocalSongLinker.h"

#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "screens/browser/BrowserUI.h"

ENGINE_REGISTER_COMPONENT(LocalSongLinker)

void LocalSongLinker::DeclareFields(engine::FieldList<LocalSongLinker>& f) {
    f.Add("PlayButton", &LocalSongLinker::PlayButton)
        .Add("PlayWithAdButton", &LocalSongLinker::PlayWithAdButton)
        .Add("subTitle", &LocalSongLinker::subTitle);
}

void LocalSongLinker::Awake() {
    engine::Ref<LocalSongLinker> self(this);
    auto open = [self] {
        if (LocalSongLinker* l = self.Get()) l->LoadSong();
    };
    // The entry itself and both child buttons share one handler; a missing object or one without a
    // UIButton is skipped.
    for (auto* go : {gameObject(), PlayButton.Get(), PlayWithAdButton.Get()})
        if (auto* button = go ? go->GetComponent<engine::UIButton>() : nullptr) button->onClick = open;
}

void LocalSongLinker::Start() {
    auto* profile = Ravlune::Components::Profile::Current();
    // No profile counts as a free trial, matching how BrowserItemLinker treats a missing profile.
    freeTrial = !profile || profile->LocalSongPaths.empty();
    if (engine::GameObject* play = PlayButton.Get()) play->SetActive(freeTrial);
    if (engine::GameObject* withAd = PlayWithAdButton.Get()) withAd->SetActive(!freeTrial);
    if (engine::UIText* sub = subTitle.Get())
        sub->text = freeTrial ? "Free trial" : "Watch a video and play your song";
}

void LocalSongLinker::LoadSong() {
    // One browser at a time: a second tap while it opens does nothing.
    if (BrowserUI::Instance() || engine::SceneManager::GetSceneByName(BrowserUI::kSceneName).isLoaded())
        return;
    // Additive loading keeps the menu's scene in place, so the browser can hide the menu and show
    // it again on closing.
    engine::SceneManager::LoadSceneAsync(BrowserUI::kSceneName, engine::LoadSceneMode::Additive);
}
