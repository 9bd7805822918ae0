/*
 * Scrolls a line down in physics steps and checks its blocks once per frame. OnImpulsed starts a
 * flash that the physics steps fade, writes the line's time and index into the game state and
 * reports a point to the run. The line destroys itself when no entry in Children is alive any
 * more.
 */
#include "stage/obstacles/SafeLine.h"

#include <string>

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "stage/Stage.h"

ENGINE_REGISTER_COMPONENT(SafeLine)

void SafeLine::DeclareFields(engine::FieldList<SafeLine>& f) {
    f.Add("TimeStamp", &SafeLine::TimeStamp)
        .Add("Index", &SafeLine::Index)
        .Add("ShockLevel", &SafeLine::ShockLevel)
        .Add("Velocity", &SafeLine::Velocity)
        .Add("IsTheLast", &SafeLine::IsTheLast)
        .Add("BlockAtSpawnIndex", &SafeLine::BlockAtSpawnIndex)
        .Add("HasSplitter", &SafeLine::HasSplitter);
}

void SafeLine::Start() { line = GetComponent<engine::LineRenderer>(); }

void SafeLine::FixedUpdate() {
    // Motion: straight down in the line's own frame (it is never rotated).
    transform().localPosition.y += Velocity * engine::Time::FixedDeltaTime() * GameContext::Run().SpeedScale;
    // Fade after a flash: 0.1 of alpha per step down to 0.1.
    if (fading_) {
        auto* l = line.Get();
        if (!l || l->color.a <= 0.1f) {
            fading_ = false;
        } else {
            // From white's alpha of 1, the fade takes about nine steps.
            l->color = l->color.WithAlpha(l->color.a - 0.1f);
        }
    }
}

void SafeLine::Update() {
    // A line that has been given no blocks stays; without this check the loop below would find
    // none alive and the line would go.
    if (Children.empty()) return;
    for (auto& c : Children)
        if (c) return;
    engine::World::Destroy(gameObject());
}

void SafeLine::OnImpulsed() {
    if (auto* l = line.Get()) {
        l->color = engine::Color::White();
        fading_ = true;
    }
    if (GameState* gm = GameContext::State()) {
        gm->TimeStamp = TimeStamp;
        // With Index 7, a line marked last stores 8 and another stores 7.
        gm->BeatControllerIndex = IsTheLast ? Index + 1 : Index;
    }
    if (engine::GameObject* debug = engine::World::FindWithTag("Debug")) {
        if (auto* t = debug->GetComponent<engine::TextMesh>())
            t->text = "Note: " + std::to_string(Index);
        else if (auto* u = debug->GetComponent<engine::UIText>())
            u->text = "Note: " + std::to_string(Index);
    }
    if (RunEvents* run = Stage::Run()) run->OnScoreAchieved(1);
}
