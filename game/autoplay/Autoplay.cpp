#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "autoplay/SceneLookup.h"
#include "core/GameContext.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/GameplayController.h"
#include "stage/obstacles/MovingBlock.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/player/InputHandler.h"
#include "stage/player/PlayerControl.h"

ENGINE_REGISTER_COMPONENT(Autoplay)

float Autoplay::ChooseTarget(float currentX, const std::vector<float>& blockXs, float clearance, float minX,
                             float maxX) {
    // Free intervals of [minX, maxX] once every block's band is taken out.
    std::vector<std::pair<float, float>> blocked;
    for (float x : blockXs) blocked.push_back({x - clearance, x + clearance});
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<float, float>> free;
    float from = minX;
    for (auto [a, b] : blocked) {
        if (a > from) free.push_back({from, a});
        from = std::max(from, b);
    }
    if (from < maxX) free.push_back({from, maxX});
    if (free.empty()) return currentX;
    float best = currentX, bestCost = INFINITY;
    for (auto [a, b] : free) {
        // Inside an interval already: stay; otherwise go to its nearer inner edge (with a margin),
        // preferring wide gaps a little.
        float margin = std::min(0.15f, (b - a) * 0.5f);
        float x = std::clamp(currentX, a + margin, b - margin);
        float cost = std::fabs(x - currentX) - 0.1f * (b - a);
        if (cost < bestCost) {
            bestCost = cost;
            best = x;
        }
    }
    return best;
}

engine::Vec2 Autoplay::Target(Ravlune::Player::PrimaryControl& avatar) {
    const engine::Vec2 me = avatar.transform().position().xy();
    if (!homeKnown_) {
        home_ = me;  // where the run puts the avatar: on the judge line
        homeKnown_ = true;
    }
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    const bool vertical = input && input->VerticalMovement;
    auto* cam = engine::Camera::main();
    if (cam) {
        const engine::Vec2 lo = cam->ViewportToWorldPoint({0, 0, 0}).xy();
        const engine::Vec2 hi = cam->ViewportToWorldPoint({1, 1, 0}).xy();
        ThreatScan::Sight sight = scan_.Look(lo - engine::Vec2{0.5f, 0.5f}, hi + engine::Vec2{0.5f, 0.5f},
                                             engine::Time::TimeSinceStart());
        if (vertical || sight.beyondLines) {
            float radius = 0.15f;
            if (auto* c = avatar.GetComponent<engine::CircleCollider2D>())
                radius = c->radius * avatar.transform().lossyScale().x;
            dodge::Situation s;
            s.position = me;
            s.target = avatar.buffer;
            s.vertical = vertical;
            s.radius = radius;
            // Two frames at the frame rate the game runs at now (a slow window draws fewer).
            frameTime_ = frameTime_ * 0.9f + std::clamp(engine::Time::DeltaTime(), 1.0f / 120, 0.1f) * 0.1f;
            const float frames = std::max(1.0f, std::ceil(frameTime_ * 60 - 0.1f));  // in 60ths
            s.inputDelay = 2 * frames / 60;
            s.home = {0, vertical ? home_.y : avatar.buffer.y};
            // Inside the box the avatar's target is held to, a little away from its edges.
            const float edge = radius + 0.05f;
            s.lo = {std::max(lo.x, -3.0f) + edge, lo.y + edge + 0.3f};
            s.hi = {std::min(hi.x, 3.0f) - edge, hi.y - edge - 1.0f};
            return dodge::Plan(s, sight.threats);
        }
    }
    std::vector<float> xs;
    const float speed = GameContext::Run().SpeedScale;
    for (engine::GameObject* block : engine::World::FindGameObjectsWithTag("Block")) {
        engine::Vec3 p = block->transform.position();
        if (p.y <= me.y - 0.4f || p.y >= me.y + lookAhead) continue;
        xs.push_back(p.x);
        // A sliding block is kept clear of all the way it slides until its line arrives.
        auto* sliding = block->GetComponent<MovingBlock>();
        engine::Transform* parent = block->transform.parent();
        auto* line = parent ? parent->gameObject()->GetComponent<SafeLine>() : nullptr;
        if (!sliding || !line || line->Velocity >= 0) continue;
        const float arrives = std::max(0.0f, p.y - me.y) / (-line->Velocity * speed);
        for (float k : {0.25f, 0.5f, 0.75f, 1.0f})
            xs.push_back(std::clamp(p.x + sliding->speedBuffer * arrives * k, -3.0f, 3.0f));
    }
    return {ChooseTarget(avatar.buffer.x, xs, clearance, -2.85f, 2.85f), avatar.buffer.y};
}

void Autoplay::Update() {
    auto* avatar = FindKept(avatar_);
    if (!avatar) {
        Release();
        homeKnown_ = false;
        return;
    }
    const engine::Vec2 target = Target(*avatar);
    // The avatar follows its target point, which moves by Sensivity/60 world units per pixel of
    // drag; screen pixels count downwards.
    const float worldPerPixel = avatar->Sensivity / 60.0f;
    engine::Vec2 d{(target.x - avatar->buffer.x) / worldPerPixel,
                   -(target.y - avatar->buffer.y) / worldPerPixel};
    // Before the run starts a small drag starts it, as a player's first touch would.
    auto* controller = FindKept(controller_);
    if (controller && !controller->IsGameStarted && std::fabs(d.x) < 1 && std::fabs(d.y) < 1) d = {2, 0};
    Steer(d);
}

void Autoplay::Steer(engine::Vec2 d) {
    const float w = static_cast<float>(engine::Platform::ScreenWidth());
    const float h = static_cast<float>(engine::Platform::ScreenHeight());
    const engine::Vec2 rest{w * 0.5f, h * 0.8f};
    const bool still = std::fabs(d.x) < 0.5f && std::fabs(d.y) < 0.5f;
    if (!pressed_) {
        if (still) return;
        Press(rest);
        return;  // the press itself moves nothing
    }
    if (still) {
        if (++idleFrames_ > 30) Release();
        return;
    }
    idleFrames_ = 0;
    d.x = std::clamp(d.x, -w * 0.3f, w * 0.3f);
    d.y = std::clamp(d.y, -h * 0.3f, h * 0.3f);
    engine::Vec2 next = pointer_ + d;
    if (next.x < 2 || next.x > w - 2 || next.y < 2 || next.y > h - 2) {
        // Lift and put the finger down again in the middle, as a person would at the screen's edge.
        Release();
        Press(rest);
        return;
    }
    Move(next);
}

void Autoplay::Press(engine::Vec2 pixel) {
    engine::Engine::PushEvent({engine::InputEvent::Kind::PointerDown, 0, pixel, 0});
    pointer_ = pixel;
    pressed_ = true;
    idleFrames_ = 0;
}

void Autoplay::Move(engine::Vec2 pixel) {
    engine::Engine::PushEvent({engine::InputEvent::Kind::PointerMove, 0, pixel, 0});
    pointer_ = pixel;
}

void Autoplay::Release() {
    if (!pressed_) return;
    engine::Engine::PushEvent({engine::InputEvent::Kind::PointerUp, 0, pointer_, 0});
    pressed_ = false;
}
