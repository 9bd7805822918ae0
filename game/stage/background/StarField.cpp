/*
 * Draws the stars without storing them: each frame reruns one seeded number sequence, so
 * positions, sizes and rhythms come out the same and only the clock changes the brightness.
 * Nothing is drawn until playback has been started.
 */
#include "stage/background/StarField.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"

ENGINE_REGISTER_COMPONENT(StarField)

void StarField::DeclareFields(engine::FieldList<StarField>& f) {
    f.Inherit<engine::Renderer>()
        .Add("count", &StarField::count)
        .Add("area", &StarField::area)
        .Add("starSize", &StarField::starSize)
        .Add("twinkle", &StarField::twinkle)
        .Add("seed", &StarField::seed)
        .Add("playOnAwake", &StarField::playOnAwake);
}

void StarField::Awake() {
    if (playOnAwake) playing_ = true;
}

void StarField::Draw(engine::DrawContext& ctx) {
    if (!playing_) return;
    // Restarting from the seed in every draw keeps each star in its place.
    std::uint32_t s = static_cast<std::uint32_t>(seed) * 747796405u + 2891336453u;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xffff) / 65535.0f;
    };
    const engine::Vec3 o = transform().position();
    const float t = static_cast<float>(engine::Time::TimeSinceStart());
    const float ppu = ctx.camera.PixelsPerUnit();
    // Each star takes five numbers in a fixed order: x, y, size, phase, rate. One more or one
    // fewer would rearrange the stars that follow.
    for (int i = 0; i < count; ++i) {
        float x = (next() - 0.5f) * area.x, y = (next() - 0.5f) * area.y;
        float size = starSize * (0.5f + next());
        float phase = next() * 6.283f, rate = 0.6f + 1.8f * next();
        // With twinkle 0.6 the brightness swings between 1 and 0.4.
        float a = 1 - twinkle * (0.5f + 0.5f * std::sin(t * rate + phase));
        engine::Vec2 p = ctx.camera.WorldToPixel({o.x + x, o.y + y});
        engine::Color c = color.WithAlpha(color.a * a * ctx.alpha);
        ctx.painter.FillRadialGlow(p, size * 3 * ppu, c.WithAlpha(c.a * 0.35f));
        ctx.painter.FillCircle(p, std::max(0.75f, size * ppu * 0.5f), c);
    }
}
