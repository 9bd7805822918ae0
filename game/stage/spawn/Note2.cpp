/*
 * Creates the obstacles of a second-timeline note. Spawn first asks Held whether the note may
 * appear, then looks at which spawner component the template carries, instantiates it and copies
 * the matching settings over. A beginner's big laser is swapped on the note itself, so later Spawn
 * calls on the same note, such as those from Repeater, see the changed template. A SwitchOn note
 * finally enables vertical movement, which lets the notes after it through Held.
 */
#include "stage/spawn/Note2.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "stage/bullets/BeginnerRules.h"
#include "stage/bullets/BulletFieldSpawner.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/bullets/CircleField.h"
#include "stage/obstacles/LaserSpawner.h"
#include "stage/obstacles/TrailSpawn.h"
#include "stage/player/InputHandler.h"

ENGINE_REGISTER_COMPONENT(Note2)

namespace {
// Looks at the template itself, so nothing has to be instantiated to learn its kind; an empty
// template carries nothing.
template <class T>
bool Carries(const engine::Prefab& p) {
    return p && p.Get()->GetComponent<T>() != nullptr;
}
}  // namespace

void Note2::DeclareFields(engine::FieldList<Note2>& f) {
    f.Add("Order", &Note2::Order)
        .Add("PreparingTime", &Note2::PreparingTime)
        .Add("ThingToSpawn", &Note2::ThingToSpawn)
        .Add("Position", &Note2::Position)
        .Add("SwitchOn", &Note2::SwitchOn)
        .Add("NumberOfCircles", &Note2::NumberOfCircles)
        .Add("MinScale", &Note2::MinScale)
        .Add("MaxScale", &Note2::MaxScale)
        .Add("CircleSpawner", &Note2::CircleSpawner)
        .Add("RandomPosition", &Note2::RandomPosition)
        .Add("Positions", &Note2::Positions)
        .Add("NumberOfBullets", &Note2::NumberOfBullets)
        .Add("DeltaAngles", &Note2::DeltaAngles)
        .Add("BulletSpeed", &Note2::BulletSpeed)
        .Add("Bullet", &Note2::Bullet)
        .Add("Angles", &Note2::Angles)
        .Add("Laser", &Note2::Laser)
        .Add("Number", &Note2::Number)
        .Add("SpawnRate", &Note2::SpawnRate)
        .Add("MinAngle", &Note2::MinAngle)
        .Add("MaxAngle", &Note2::MaxAngle)
        .Add("MinBound", &Note2::MinBound)
        .Add("MaxBound", &Note2::MaxBound)
        .Add("Lifetime", &Note2::Lifetime)
        .Add("Trail", &Note2::Trail)
        .Add("DeltaDuration", &Note2::DeltaDuration);
}

int Note2::CompareTo(const engine::Component* other) const {
    // The cast also yields null for a null argument, so that throws too.
    const auto* note = dynamic_cast<const Note2*>(other);
    if (!note) throw std::invalid_argument("obj is not a Note2");
    // As a float comparison orders them: a missing number (NaN) before every number.
    const float a = Order, b = note->Order;
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == b) return 0;
    // Reached only when a NaN is involved, since all three comparisons above are then false. Two
    // NaNs tie, which keeps the order consistent for sorting.
    return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
}

// Players early in the game meet second-timeline notes only once the timeline has switched
// vertical movement on.
bool Note2::Held() const {
    // Must come first: a SwitchOn note is what turns vertical movement on, so it cannot wait for
    // it.
    if (SwitchOn) return false;
    auto* input = GameContext::Get<Ravlune::System::InputHandler>();
    if (input && input->VerticalMovement) return false;
    return PlayerProgression() < 8;
}

void Note2::Spawn(float beatDuration) {
    // A held note is dropped, not queued for later.
    if (Held()) return;
    // A PreparingTime of 2 beats at 0.5 s per beat gives a 1 s warning.
    const float warning = PreparingTime * beatDuration;
    const engine::Vec3 at{Position.x, Position.y, 0};

    if (Carries<CircleField>(ThingToSpawn)) {
        auto* c = engine::World::Instantiate(ThingToSpawn, at, 0.0f)->GetComponent<CircleField>();
        c->NumberOfCircles = NumberOfCircles;
        c->MinScale = MinScale;
        c->MaxScale = MaxScale;
        c->DelayTime = warning;
        c->CircleSpawner = CircleSpawner;
        c->RandomPosition = RandomPosition;
        c->Position = Positions;
    }
    if (Carries<BulletSpawner>(ThingToSpawn)) {
        auto* b = engine::World::Instantiate(ThingToSpawn, at, 0.0f)->GetComponent<BulletSpawner>();
        b->DelayTime = warning;
        b->NumberOfBullets = NumberOfBullets;
        b->DeltaAngles = DeltaAngles;
        b->BulletSpeed = BulletSpeed;
        b->Bullet = Bullet;
    }
    bool broken = false;
    if (Carries<LaserSpawner>(ThingToSpawn)) {
        if (ReplaceBigLaser(ThingToSpawn, PlayerProgression())) {
            // Beginners get the game's first obstacle, the small laser, for good.
            auto* gm = GameContext::State();
            // With no game state or no obstacles the template becomes empty, which the check below
            // catches.
            ThingToSpawn = gm && !gm->Obstacles.empty() ? gm->Obstacles.front() : engine::Prefab{};
            bigLaserReplaced_ = true;
        }
        // Tested again because the template may just have been replaced.
        if (!Carries<LaserSpawner>(ThingToSpawn)) {
            engine::log::Error("Note2: the stand-in for a big laser has no LaserSpawner");
            broken = true;
        } else {
            auto* l = engine::World::Instantiate(ThingToSpawn, at, Angles)->GetComponent<LaserSpawner>();
            l->DelayTime = warning;
            l->Angles = Angles;
            if (!bigLaserReplaced_ || !l->Laser) l->Laser = Laser;
        }
    }
    if (!broken && Carries<BulletFieldSpawner>(ThingToSpawn)) {
        engine::GameObject* copy = engine::World::Instantiate(ThingToSpawn, at, 0.0f);
        auto* f = copy->GetComponent<BulletFieldSpawner>();
        f->Lifetime = Lifetime * beatDuration;
        f->MinAngle = MinAngle;
        f->MaxAngle = MaxAngle;
        f->MinBound = MinBound;
        f->MaxBound = MaxBound;
        f->Number = Number;
        // SpawnRate is a length in beats, hence the multiplication: 0.5 beats at 0.5 s per beat
        // become 0.25 s.
        f->SpawnRate = SpawnRate * beatDuration;
        f->BulletSpeed = BulletSpeed;
        f->Bullet = Bullet;
        // The trail settings apply only when the copy carries a TrailSpawn beside its bullet field
        // spawner.
        if (auto* trail = copy->GetComponent<TrailSpawn>()) {
            trail->ThingToSpawn = Trail;
            trail->DeltaDuration = DeltaDuration * beatDuration;
        }
    }
    if (SwitchOn)
        if (auto* input = GameContext::Get<Ravlune::System::InputHandler>()) input->VerticalMovement = true;
}
