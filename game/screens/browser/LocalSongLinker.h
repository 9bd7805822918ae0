#pragma once
// The menu's own-songs entry: says whether the next import is free or needs an ad, and opens the
// music browser.
#include "engine/core/World.h"
#include "engine/graphics/UI.h"

class LocalSongLinker : public engine::Component {
    ENGINE_COMPONENT(LocalSongLinker)
public:
    engine::Ref<engine::GameObject> PlayButton;
    engine::Ref<engine::GameObject> PlayWithAdButton;
    engine::Ref<engine::UIText> subTitle;
    bool freeTrial = false;

    static void DeclareFields(engine::FieldList<LocalSongLinker>& f);
    void Awake() override;
    void Start() override;

    void LoadSong();
};
