/*
 * Moves the avatar and the camera from drag input, and plays the avatar's scripted moves at the
 * end of a level and on entering endless mode. OnDrag changes only `buffer`; Update does the
 * actual gliding, so drag events and frames may come at different rates. The scripted moves go
 * through Mover instead, and BackToJudgeLine hands the position back to `buffer` when it ends.
 */
#include "stage/player/PlayerControl.h"

#include <algorithm>

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "stage/Stage.h"
#include "stage/player/CameraResponsive.h"
#include "stage/player/InputHandler.h"
#include "stage/player/Mover.h"

namespace Ravlune::Player {

ENGINE_REGISTER_COMPONENT(PlayerControl)
ENGINE_REGISTER_COMPONENT(PrimaryControl)

namespace {
// A missing input handler counts as input switched off.
bool InputEnabled() {
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    return input && input->Enabled;
}
}  // namespace

void PlayerControl::DeclareFields(engine::FieldList<PlayerControl>& f) {
    f.Add("Sensivity", &PlayerControl::Sensivity);
}
void PrimaryControl::DeclareFields(engine::FieldList<PrimaryControl>& f) { f.Inherit<PlayerControl>(); }

void PlayerControl::Awake() {
    // Starting the target at the avatar's own position keeps the first Update from pulling it
    // elsewhere.
    buffer = transform().position().xy();
    mainCam = engine::Camera::main();
    if (auto* cam = mainCam.Get()) {
        engine::Vec3 c = cam->transform().position();
        cam->transform().SetPosition({c.x, c.y + CameraResponsive::BottomVerticalDelta, c.z});
    }
    starField = engine::World::FindWithTag("Star Field");
}

void PlayerControl::Update() {
    const float dt = engine::Time::DeltaTime();
    engine::Vec2 p = transform().position().xy();
    if (InputEnabled()) {
        // Covers a share of the remaining distance: at 60 frames a second 20 / 60, a third per
        // frame. The cap at 1 stops a frame longer than 0.05 s from overshooting the target.
        p = p + (buffer - p) * std::min(1.0f, kFollow * dt);
        transform().SetPosition({p.x, p.y, 0});
    }
    // The camera keeps following while input is off, so it also tracks moves made by Mover.
    if (auto* cam = mainCam.Get()) {
        engine::Vec3 c = cam->transform().position();
        float k = std::min(1.0f, kCameraFollow * dt);
        float tx = std::clamp(p.x, -0.5f, 0.5f);
        float ty = std::clamp(p.y + kCameraLead, CameraResponsive::BottomVerticalDelta,
                              CameraResponsive::TopVerticalDelta);
        cam->transform().SetPosition({c.x + (tx - c.x) * k, c.y + (ty - c.y) * k, c.z});
    }
    // Pinned at a fixed x and y each frame, keeping only its own depth.
    if (auto* sf = starField.Get()) sf->transform.SetPosition({0, 6, sf->transform.position().z});
}

// The base controller ignores the drag distance and just brings the target back inside the view;
// PrimaryControl adds the movement.
void PlayerControl::OnDrag(engine::Vec2) { ClampBuffer(); }

void PrimaryControl::OnDrag(engine::Vec2 d) {
    // The fixed step is a constant factor here, so the same drag moves the target equally far at
    // any frame rate.
    const float step = engine::Time::FixedDeltaTime();
    buffer.x += Sensivity * d.x * step;
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    if (input && input->VerticalMovement) buffer.y += Sensivity * d.y * step;
    ClampBuffer();
}

// The limits come from the camera's current view, so they shift as it moves; x is also kept within
// 3 units of the centre. Without a camera the target stays unclamped.
void PlayerControl::ClampBuffer() {
    auto* cam = mainCam.Get();
    if (!cam) return;
    engine::Vec3 lo = cam->ViewportToWorldPoint({0, 0, 0}), hi = cam->ViewportToWorldPoint({1, 1, 0});
    buffer.x = std::clamp(buffer.x, std::max(lo.x, -3.0f), std::min(hi.x, 3.0f));
    buffer.y = std::clamp(buffer.y, lo.y, hi.y);
}

void PlayerControl::OnLevelCompleted() {
    // Switched off first, so the avatar touches nothing on its way out.
    if (auto* c = GetComponent<engine::Collider2D>()) c->SetEnabled(false);
    StartCoroutine(FlyAway());
}

void PlayerControl::OnEnterEndlessMode() { StartCoroutine(BackToJudgeLine()); }

// Goes to the camera's centre, then up to y 8.5, and is destroyed after 3 seconds in all. Each
// wait repeats the number given to MoveTo, so change them together.
engine::Routine PlayerControl::FlyAway() {
    auto* mover = GetComponent<Ravlune::Utils::Mover>();
    engine::Vec2 centre{0, 0};
    if (auto* cam = mainCam.Get()) centre = cam->transform().position().xy();
    if (mover) mover->MoveTo(centre, 1);
    co_await engine::WaitForSeconds(1);
    if (mover) mover->MoveTo({centre.x, 8.5f}, 2);
    co_await engine::WaitForSeconds(2);
    engine::World::Destroy(gameObject());
}

engine::Routine PlayerControl::BackToJudgeLine() {
    engine::Vec2 target{0, -4.5f};
    if (RunEvents* run = Stage::Run()) target = run->BeatLinePoint();
    if (auto* mover = GetComponent<Ravlune::Utils::Mover>()) mover->MoveTo(target, 1);
    co_await engine::WaitForSeconds(1);
    // Without this, Update would glide the avatar back to the old drag target once input is on.
    buffer = target;
}

}  // namespace Ravlune::Player
