/*
 * Turns an avatar's trigger contacts into run events, effects and sound, and gives the avatar a
 * timed spell without contacts. OnTriggerEnter2D picks a branch by tag, reports to the current run
 * if there is one, and disables the touched collider, except for gems, which are destroyed.
 * Invincibility has no flag of its own: the enabled state of the avatar's collider is the state,
 * so SetInvincible and Invincible must use the same component.
 */
#include "stage/player/PlayerCollisionHandle.h"

#include "core/GameContext.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/Collider2D.h"
#include "stage/Stage.h"
#include "stage/effects/CameraShock.h"
#include "stage/effects/StageSound.h"
#include "stage/obstacles/SafeLine.h"
#include "stage/obstacles/Splitter.h"
#include "stage/player/PlayerSkin.h"

ENGINE_REGISTER_COMPONENT(PlayerCollisionHandle)

void PlayerCollisionHandle::DeclareFields(engine::FieldList<PlayerCollisionHandle>& f) {
    f.Add("IsMirror", &PlayerCollisionHandle::IsMirror)
        .Add("ShieldVisual", &PlayerCollisionHandle::ShieldVisual);
}

void PlayerCollisionHandle::Start() {
    skin = GetComponent<PlayerSkin>();
    if (auto* s = ShieldVisual.Get()) s->SetActive(true);
}

// Anything else that disables this collider also makes this true; an avatar without a collider
// counts as vulnerable.
bool PlayerCollisionHandle::Invincible() const {
    auto* c = GetComponent<engine::Collider2D>();
    return c && !c->enabled();
}

// Only a true value starts the timer, so the call made by Deactivate ends the spell without
// starting another.
void PlayerCollisionHandle::SetInvincible(bool value) {
    if (auto* s = ShieldVisual.Get()) s->SetActive(value);
    if (auto* c = GetComponent<engine::Collider2D>()) c->SetEnabled(!value);
    if (value) StartCoroutine(Deactivate());
}

engine::Routine PlayerCollisionHandle::Deactivate() {
    co_await engine::WaitForSeconds(kInvincibleSeconds);
    SetInvincible(false);
}

void PlayerCollisionHandle::Shake(float level) {
    if (auto* cam = engine::Camera::main())
        if (auto* shock = cam->GetComponent<CameraShock>()) shock->Shock(level);
}

void PlayerCollisionHandle::Burst() {
    GameState* gm = GameContext::State();
    if (gm && gm->Burst) engine::World::Instantiate(gm->Burst, transform().position(), 0.0f);
}

void PlayerCollisionHandle::OnTriggerEnter2D(engine::Collider2D* other) {
    engine::GameObject* go = other->gameObject();
    RunEvents* run = Stage::Run();
    // Held as a Ref and tested again before each use, because the run events and effects called in
    // between may remove the obstacle.
    engine::Ref<engine::Collider2D> otherRef(other);

    if (go->CompareTag("Block")) {
        if (run) {
            run->OnDamaged(IsMirror);
            run->SetLastObstacle(go->name);
        }
        if (auto* c = otherRef.Get()) c->SetEnabled(false);  // the same obstacle never hits twice
    }
    if (go->CompareTag("SafeLine")) {
        auto* line = go->GetComponent<SafeLine>();
        if (!line) return;  // a broken template
        line->OnImpulsed();
        // Crossing a line whose splitter was not taken costs a hit and still splits control.
        // Touching the splitter first clears HasSplitter in the branch below, so the line then
        // skips this penalty. The mirror avatar triggers neither.
        if (line->HasSplitter && !IsMirror && run) {
            run->OnDamaged(false);
            run->OnControlSplit();
        }
        Burst();
        if (auto* s = skin.Get()) s->Impact();
        Shake(line->ShockLevel);
        if (auto* c = otherRef.Get()) c->SetEnabled(false);
    }
    if (go->CompareTag("Splitter")) {
        auto* splitter = go->GetComponent<Splitter>();
        if (!splitter || !splitter->Line) return;  // a broken template
        Burst();
        Shake(3);
        if (auto* c = otherRef.Get()) c->SetEnabled(false);
        splitter->Line->HasSplitter = false;
        if (!IsMirror && run) run->OnControlSplit();
    }
    if (go->CompareTag("Bonus")) {
        engine::World::Destroy(go);
        if (RunEvents* current = Stage::Run()) current->OnGemCollected();
        StageSound::Play("fx-single-coin");
    }
}
