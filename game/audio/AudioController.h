#pragma once
// The game's two sound outputs, on the persistent root: the music channel and the effects channel,
// each a child of this object.
#include "audio/MusicController.h"
#include "audio/SfxController.h"
#include "engine/core/World.h"

class AudioController : public engine::Component {
    ENGINE_COMPONENT(AudioController)
public:
    engine::Ref<MusicController> Music;  // the first among the children
    engine::Ref<SfxController> Sfx;

    void Awake() override;

    // The players of the persistent root, or nullptr when there are none.
    static MusicController* CurrentMusic();
    static SfxController* CurrentSfx();
};
