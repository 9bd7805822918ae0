/*
 * Steers the mirror by subtracting the horizontal drag from its target position, while vertical
 * drag, if switched on, is added.
 */
#include "stage/player/MirrorControl.h"

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "stage/player/InputHandler.h"

namespace Ravlune::Player {

ENGINE_REGISTER_COMPONENT(MirrorControl)

void MirrorControl::DeclareFields(engine::FieldList<MirrorControl>& f) { f.Inherit<PlayerControl>(); }

// Starting from its own place keeps a target left from earlier use from pulling it away.
void MirrorControl::OnEnable() { buffer = transform().position().xy(); }

void MirrorControl::OnDrag(engine::Vec2 d) {
    const float step = engine::Time::FixedDeltaTime();
    buffer.x -= Sensivity * d.x * step;
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    if (input && input->VerticalMovement) buffer.y += Sensivity * d.y * step;
    ClampBuffer();
}

}  // namespace Ravlune::Player
