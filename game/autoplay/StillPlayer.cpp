/*
 * Plays one scripted touch by pushing at most one pointer event per Update. Press, move aside,
 * move back and release all work from the point stored at the press, and the two moves repeat
 * until the controller reports a started run.
 */
#include "autoplay/StillPlayer.h"

#include "autoplay/SceneLookup.h"
#include "engine/core/Platform.h"
#include "engine/loop/Engine.h"
#include "gameplay/GameplayController.h"

ENGINE_REGISTER_COMPONENT(StillPlayer)

void StillPlayer::Update() {
    // Step 4 is final: nothing here sets step_ back, so a component plays its touch once.
    if (step_ >= 4) return;
    auto* controller = FindKept(controller_);
    using Kind = engine::InputEvent::Kind;
    switch (step_) {
        case 0:
            // On a 1080 by 1920 screen the touch lands at 540, 1536.
            start_ = {static_cast<float>(engine::Platform::ScreenWidth()) * 0.5f,
                      static_cast<float>(engine::Platform::ScreenHeight()) * 0.8f};
            engine::Engine::PushEvent({Kind::PointerDown, 0, start_, 0});
            step_ = 1;
            break;
        case 1:
            engine::Engine::PushEvent({Kind::PointerMove, 0, {start_.x + 1, start_.y}, 0});
            step_ = 2;
            break;
        case 2:
            engine::Engine::PushEvent({Kind::PointerMove, 0, start_, 0});
            // Input stays locked for a moment after the scene opens; until the run has started
            // the finger keeps wiggling by its one pixel.
            step_ = controller && controller->IsGameStarted ? 3 : 1;
            break;
        case 3:
            engine::Engine::PushEvent({Kind::PointerUp, 0, start_, 0});
            step_ = 4;
            break;
        default:
            break;
    }
}
