#pragma once
// Starts the background song when a menu scene opens, as the menu's start does: the revive data is
// reset (so the song starts from 0), then, at the end of the frame, the current song plays looped.
// Lives beside the players on the persistent root while the menu screen does not play it itself;
// once it does, this component leaves the start scene.
#include "engine/core/World.h"

class MenuMusic : public engine::Component {
    ENGINE_COMPONENT(MenuMusic)
public:
    void Awake() override;

private:
    engine::Routine PlayAtEndOfFrame();
    bool subscribed_ = false;
};
