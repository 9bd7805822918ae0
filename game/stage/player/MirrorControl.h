#pragma once
// The avatar's mirror copy after a split: it steers as the player's reflection about the field's
// centre line, so one drag sends the two avatars apart or together.
#include "stage/player/PlayerControl.h"

namespace Ravlune::Player {

class MirrorControl : public PlayerControl {
    ENGINE_COMPONENT(MirrorControl)
public:
    static void DeclareFields(engine::FieldList<MirrorControl>& f);
    // Each split places the mirror anew; it glides on from where it appears.
    void OnEnable() override;
    void OnDrag(engine::Vec2 deltaPosition) override;
};

}  // namespace Ravlune::Player
