#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "autoplay/SceneLookup.h"
#include "engine/core/Platform.h"
#include "engine/loop/Engine.h"
#include "gameplay/GameplayController.h"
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

void Autoplay::Update() {
    auto* avatar = FindKept(avatar_);
    if (!avatar) {
        Release();
        return;
    }
    const engine::Vec2 me = avatar->transform().position().xy();
    std::vector<float> xs;
    for (engine::GameObject* block : engine::World::FindGameObjectsWithTag("Block")) {
        engine::Vec3 p = block->transform.position();
        if (p.y > me.y - 0.4f && p.y < me.y + lookAhead) xs.push_back(p.x);
    }
    float target = ChooseTarget(avatar->buffer.x, xs, clearance, -2.85f, 2.85f);
    // The avatar follows its target point, which moves by Sensivity/60 world units per pixel of drag.
    float worldPerPixel = avatar->Sensivity / 60.0f;
    float dx = (target - avatar->buffer.x) / worldPerPixel;
    // Before the run starts a small drag starts it, as a player's first touch would.
    auto* controller = FindKept(controller_);
    if (controller && !controller->IsGameStarted && std::fabs(dx) < 1) dx = 2;
    const float w = static_cast<float>(engine::Platform::ScreenWidth());
    const float h = static_cast<float>(engine::Platform::ScreenHeight());
    if (!pressed_) {
        if (std::fabs(dx) < 0.5f) return;
        Press({w * 0.5f, h * 0.8f});
        return;  // the press itself moves nothing
    }
    if (std::fabs(dx) < 0.5f) {
        if (++idleFrames_ > 30) Release();
        return;
    }
    idleFrames_ = 0;
    dx = std::clamp(dx, -w * 0.3f, w * 0.3f);
    engine::Vec2 next{pointer_.x + dx, pointer_.y};
    if (next.x < 2 || next.x > w - 2) {
        // Lift and put the finger down again in the middle, as a person would at the screen's edge.
        Release();
        Press({w * 0.5f, h * 0.8f});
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
