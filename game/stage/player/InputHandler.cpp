// Drags reach the avatars once per physics step. A frame's movement is collected once (in the
// first step of the frame, or in its update when the frame had no step) and handed on at the next
// step, so a drag is neither doubled when a frame runs two steps nor lost when it runs none.
//
// Desktop: with no finger on the screen, the left mouse button held down acts as the first
// finger. Pressing records the start; movement since the previous pointer position while held is
// the drag; releasing ends it. A still pointer does not end the drag (a finger at rest does not
// lift either), so a drag may pause and go on.
#include "stage/player/InputHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "stage/Stage.h"
#include "stage/player/PlayerControl.h"

namespace Ravlune::System {

ENGINE_REGISTER_COMPONENT(InputHandler)

void InputHandler::Awake() {
    engine::SceneManager::SubscribeSceneLoaded(
        engine::Ref<engine::Component>(this),
        [this](engine::Scene scene, engine::LoadSceneMode) { OnSceneLoaded(scene.name()); });
}

void InputHandler::Start() { StartCoroutine(Protect()); }

void InputHandler::ProtectInput() { StartCoroutine(Protect()); }

engine::Routine InputHandler::Protect() {
    Enabled = false;
    co_await engine::WaitForSeconds(kProtectSeconds);
    Enabled = true;
}

void InputHandler::OnSceneLoaded(const std::string& name) {
    if (name == "Pause") return;
    gameplayController = Stage::CurrentRun();
    UpdatePlayers();
    VerticalMovement = false;
    engine::log::Info("InputHandler on scene loaded");
}

void InputHandler::UpdatePlayers() {
    players.clear();
    for (auto* p : engine::World::FindObjectsOfType<Ravlune::Player::PlayerControl>()) players.push_back(p);
}

void InputHandler::Collect() {
    long long frame = engine::Time::FrameCount();
    if (frame == collectedFrame_) return;
    collectedFrame_ = frame;
    if (engine::Input::touchCount() > 0) {
        mouseState = 0;
        const engine::Touch t = engine::Input::GetTouch(0);
        if (t.phase == engine::TouchPhase::Moved) {
            pending_ += t.deltaPosition;
            hasPending_ = true;
        }
        return;
    }
    engine::Vec2 m = engine::Input::mousePosition();
    engine::Vec3 pos{m.x, m.y, 0};
    if (engine::Input::GetMouseButtonDown(0)) {
        mouseState = 1;
        startPosition = pos;
    } else if (mouseState == 1 && engine::Input::GetMouseButton(0)) {
        engine::Vec2 d{pos.x - previousPosition.x, pos.y - previousPosition.y};
        if (d.x != 0 || d.y != 0) {
            pending_ += d;
            hasPending_ = true;
        }
    }
    if (!engine::Input::GetMouseButton(0)) mouseState = 0;
    previousPosition = pos;
}

void InputHandler::FixedUpdate() {
    Collect();
    if (!hasPending_) return;
    engine::Vec2 delta = pending_;
    pending_ = {};
    hasPending_ = false;
    if (!Enabled || players.empty()) return;
    Deliver(delta);
}

void InputHandler::Update() {
    Collect();
    // Movement made while input is off is dropped, not saved up for later.
    if (!Enabled) {
        pending_ = {};
        hasPending_ = false;
    }
}

void InputHandler::Deliver(engine::Vec2 delta) {
    for (auto& p : players)
        if (auto* pc = p.Get()) pc->OnDrag(delta);
    if (RunEvents* run = gameplayController.Get(); run && !run->HasRunStarted()) run->StartGame();
}

}  // namespace Ravlune::System
