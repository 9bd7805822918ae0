/*
 * Moves the background's colours towards a palette in coroutines that step with the fixed update.
 * The ChangePalette overloads choose the palette, and backgroundType decides whether Transition or
 * ArtTransition runs. Transition works on the renderer lists that Awake gathers, so those must be
 * filled before Start requests the first palette.
 */
#include "stage/background/BackgroundController.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "meta/settings/FlashLimiter.h"
#include "stage/background/BackgroundLayerMover.h"

ENGINE_REGISTER_COMPONENT(BackgroundController)

namespace {
constexpr std::array<std::pair<std::string_view, int>, 2> kTypes = {{{"Primitive", 0}, {"Art", 1}}};

using engine::Color;
Color Blend(Color c, Color target, float k) { return Color::Lerp(c, target, k); }

// An unset layer leaves the list empty, so the loops over it do nothing.
void Collect(const engine::Ref<engine::Renderer>& layer, std::vector<engine::Ref<engine::Renderer>>& out) {
    out.clear();
    if (auto* r = layer.Get())
        for (auto* c : r->gameObject()->GetComponentsInChildren<engine::Renderer>(true)) out.push_back(c);
}
// k is the share of the remaining distance to the target, since the blend starts from the
// renderer's present colour.
void Tint(const engine::Ref<engine::Renderer>& r, Color target, float k) {
    if (auto* p = r.Get()) p->color = Blend(p->color, target, k);
}
}  // namespace

std::span<const std::pair<std::string_view, int>> engine::EnumNames<BackgroundType>::Get() { return kTypes; }

void BackgroundController::DeclareFields(engine::FieldList<BackgroundController>& f) {
    f.Add("Type", &BackgroundController::backgroundType)
        .Add("BackgroundMat", &BackgroundController::BackgroundMat)
        .Add("ColorPalette", &BackgroundController::ColorPalette)
        .Add("Curve", &BackgroundController::Curve)
        .Add("FrontLayer", &BackgroundController::FrontLayer)
        .Add("BackLayer", &BackgroundController::BackLayer)
        .Add("Fog", &BackgroundController::Fog);
}

void BackgroundController::Awake() {
    Collect(FrontLayer, frontChildren);
    Collect(BackLayer, backChildren);
    Collect(Fog, fogChildren);
}

// currIndex starts at 0 too, so unless it is changed first, the first random pick differs from
// this palette.
void BackgroundController::Start() { ChangePalette(0); }

void BackgroundController::ChangePalette(int palIndex) {
    // An index outside the list is ignored, which also covers an empty list.
    if (palIndex < 0 || palIndex >= static_cast<int>(ColorPalette.size())) return;
    const auto& target = ColorPalette[static_cast<std::size_t>(palIndex)];
    if (backgroundType == BackgroundType::Art) {
        // The same index goes to every layer mover, which wraps it to its own number of pictures.
        StartCoroutine(ArtTransition(target));
        for (auto* mover : engine::World::FindObjectsOfType<BackgroundLayerMover>())
            mover->SpriteTransitionToIndex(palIndex);
    } else {
        StartCoroutine(Transition(target));
    }
}

// With no index to pass on, the layer movers aren't told, so an art background changes its tint
// but keeps its pictures.
void BackgroundController::ChangePalette(const Ravlune::Utils::Palette& palette) {
    if (backgroundType == BackgroundType::Art)
        StartCoroutine(ArtTransition(palette));
    else
        StartCoroutine(Transition(palette));
}

void BackgroundController::ChangePalette() {
    if (!Ravlune::Comfort::AllowScreenFlash()) return;  // reduced flashing caps screen changes
    const int count = static_cast<int>(ColorPalette.size());
    // With a single palette the redraw below could repeat the same index forever.
    if (count < 2) return;
    const int previous = currIndex;
    do {
        currIndex = engine::Random::Range(0, count);
    } while (currIndex == previous);
    ChangePalette(currIndex);
}

// The palette is taken by value because the coroutine outlives the call that started it. Each step
// blends from the colour left by the step before, so the change runs ahead of the curve: a k of
// 0.1 followed by 0.2 leaves 0.9 x 0.8, or 72 percent, of the distance.
engine::Routine BackgroundController::Transition(Ravlune::Utils::Palette target) {
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::FixedDeltaTime();
        float k = Curve.Evaluate(engine::math::Clamp01(elapsed / kDuration));
        if (auto* m = BackgroundMat.Get()) {
            m->top = Blend(m->top, target.color1, k);
            m->bottom = Blend(m->bottom, target.color2, k);
        }
        Tint(FrontLayer, target.color1, k);
        for (auto& r : frontChildren) Tint(r, target.color1, k);
        Tint(BackLayer, target.color2, k);
        for (auto& r : backChildren) Tint(r, target.color2, k);
        Tint(Fog, target.Fog, k);
        for (auto& r : fogChildren) Tint(r, target.Fog, k);
        // Tested after the blend, so the last step uses the curve's end value; with the default
        // curve that is 1, which lands on the target.
        if (elapsed > kDuration) co_return;
        co_await engine::WaitForFixedUpdate();
    }
}

engine::Routine BackgroundController::ArtTransition(Ravlune::Utils::Palette target) {
    auto sprites = GetComponentsInChildren<engine::SpriteRenderer>(true);
    // Held as Refs because sprites may be destroyed while the coroutine waits; each is resolved
    // again at every step.
    std::vector<engine::Ref<engine::SpriteRenderer>> refs(sprites.begin(), sprites.end());
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::FixedDeltaTime();
        float k = Curve.Evaluate(engine::math::Clamp01(elapsed / kDuration));
        // The second sprite takes color1 and the first color2, so the order in which the sprites
        // are found matters.
        if (refs.size() > 1)
            if (auto* s = refs[1].Get()) s->color = Blend(s->color, target.color1, k);
        if (!refs.empty())
            if (auto* s = refs[0].Get()) s->color = Blend(s->color, target.color2, k);
        if (elapsed > kDuration) co_return;
        co_await engine::WaitForFixedUpdate();
    }
}
