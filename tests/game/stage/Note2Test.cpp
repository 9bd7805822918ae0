// Second-timeline notes: ordering, the beginner hold, what each template kind creates, beat
// conversion, the big-laser stand-in, shifted groups and repeats.
#include <gtest/gtest.h>

#include <stdexcept>

#include "StageWorld.h"
#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "meta/components/ProfileComponent.h"
#include "stage/bullets/BulletFieldSpawner.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/bullets/CircleField.h"
#include "stage/obstacles/LaserSpawner.h"
#include "stage/obstacles/TrailSpawn.h"
#include "stage/spawn/BeatOffset.h"
#include "stage/spawn/Note2.h"
#include "stage/spawn/Repeater.h"

namespace {

// Builds notes by hand, releases them with a beat length and inspects the spawners they create. A
// note copies its template, converts its beat counts to seconds and hands its settings to the
// component found on the copy. The player's progression changes the outcome: low values hold notes
// back or swap big lasers for a smaller obstacle, so tests set it before calling Spawn. The
// remaining tests cover how notes are sorted, shifted as a group and released again.
void SetProgression(int p) { Ravlune::Components::Profile::Current()->UserProgression = p; }

Note2* MakeNote(const char* thing, engine::Vec2 at = {1, 2}) {
    auto* go = engine::World::CreateGameObject("Note");
    auto* n = go->AddComponent<Note2>();
    n->ThingToSpawn = engine::Resources::LoadTemplate(thing);
    n->Position = at;
    // Measured in beats: with the 0.5 s beat used by these tests it becomes a delay of 1 s.
    n->PreparingTime = 2;
    return n;
}

// A template that no one wakes: only copies of it act.
engine::Prefab DormantTemplate(const char* name, std::initializer_list<const engine::TypeInfo*> types) {
    // The object stays dormant while its components are added, so none of them starts acting
    // before it is marked as a template.
    engine::GameObject* go = engine::World::CreateDormant(name, -1, nullptr);
    for (const engine::TypeInfo* t : types) engine::World::AddDormantComponent(go, *t);
    engine::World::SetTemplate(go, true);
    engine::Prefab p;
    p.root = go;
    return p;
}

TEST(Note2, ComparesByOrderAndRefusesAnythingElse) {
    StageWorld w({.scene = ""});
    auto* go = engine::World::CreateGameObject("Notes");
    struct Case {
        float a, b;
        // CompareTo is held to the sign of its result, not its size. The pair 8.004 and 8 guards
        // against cutting the difference to a whole number, which would turn 0.004 into 0 and make
        // the notes equal.
        int sign;
    } cases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {-0.5f, 0, -1}, {8.004f, 8.0f, 1}};
    for (const Case& c : cases) {
        auto* x = go->AddComponent<Note2>();
        auto* y = go->AddComponent<Note2>();
        x->Order = c.a;
        y->Order = c.b;
        int r = x->CompareTo(y);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    auto* note = go->AddComponent<Note2>();
    auto* other = go->AddComponent<TrailSpawn>();
    // The null and the wrong type must fail with the same message. The casts give both entries one
    // pointer type, which the braced list needs to form a range.
    for (const engine::Component* bad :
         {static_cast<const engine::Component*>(nullptr), static_cast<const engine::Component*>(other)}) {
        try {
            note->CompareTo(bad);
            // Reached when CompareTo returns normally; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "obj is not a Note2");
        }
    }
}

TEST(Note2, IsHeldBackForBeginnersUntilVerticalMovementIsOn) {
    // Progression 7 against 8 pins the threshold. The last two rows show the two ways past it at
    // progression 0: vertical movement already on, or a note whose SwitchOn turns it on. Passing
    // by progression alone leaves vertical movement off.
    struct Case {
        bool switchOn, vertical;
        int progression;
        bool acts, verticalAfter;
    } cases[] = {
        {false, false, 7, false, false},
        {false, false, 8, true, false},
        {false, true, 0, true, true},
        {true, false, 0, true, true},
    };
    for (const Case& c : cases) {
        // A fresh world for each row keeps spawners and the vertical mode of one case out of the
        // next.
        StageWorld w;
        SetProgression(c.progression);
        w.input()->VerticalMovement = c.vertical;
        Note2* n = MakeNote("Prefabs/BulletSpawner");
        n->SwitchOn = c.switchOn;
        n->Spawn(0.5f);
        EXPECT_EQ(engine::World::FindObjectsOfType<BulletSpawner>().size(), c.acts ? 1u : 0u)
            << c.switchOn << c.vertical << c.progression;
        EXPECT_EQ(w.input()->VerticalMovement, c.verticalAfter);
    }
}

TEST(Note2, HandsEachKindItsSettingsInSeconds) {
    StageWorld w;
    // 30 lies above both beginner limits tested here, 8 for held notes and 20 for big lasers, so
    // neither rule interferes.
    SetProgression(30);
    const float beat = 0.5f;

    Note2* ring = MakeNote("Prefabs/BulletSpawner", {1, 2});
    ring->NumberOfBullets = 5;
    ring->DeltaAngles = 12;
    ring->BulletSpeed = 4;
    ring->Spawn(beat);
    auto rings = engine::World::FindObjectsOfType<BulletSpawner>();
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FLOAT_EQ(rings[0]->DelayTime, 1) << "2 beats of 0.5 s";
    EXPECT_EQ(rings[0]->NumberOfBullets, 5);
    EXPECT_FLOAT_EQ(rings[0]->DeltaAngles, 12);
    EXPECT_FLOAT_EQ(rings[0]->BulletSpeed, 4);
    EXPECT_EQ(rings[0]->transform().position(), (engine::Vec3{1, 2, 0}));

    Note2* field = MakeNote("Prefabs/BulletFieldTrail", {0, 3});
    field->Lifetime = 4;
    field->SpawnRate = 0.5f;
    field->Number = 3;
    field->MinAngle = 170;
    field->MaxAngle = 190;
    field->MinBound = {-1, 6};
    field->MaxBound = {1, 7};
    field->Trail = engine::Resources::LoadTemplate("Prefabs/Gem");
    field->DeltaDuration = 0.25f;
    field->Spawn(beat);
    auto fields = engine::World::FindObjectsOfType<BulletFieldSpawner>();
    ASSERT_EQ(fields.size(), 1u);
    // Durations are scaled by the beat: 4 beats become 2 s, a SpawnRate of 0.5 becomes 0.25, and
    // DeltaDuration 0.25 becomes 0.125. Counts and bounds pass through unscaled.
    EXPECT_FLOAT_EQ(fields[0]->Lifetime, 2);
    EXPECT_FLOAT_EQ(fields[0]->SpawnRate, 0.25f);
    EXPECT_EQ(fields[0]->Number, 3);
    EXPECT_EQ(fields[0]->MaxBound, (engine::Vec2{1, 7}));
    // The trail settings go to a second component on the same copy, so one note configures both
    // the field and its trail.
    auto* trail = fields[0]->GetComponent<TrailSpawn>();
    ASSERT_NE(trail, nullptr);
    EXPECT_FLOAT_EQ(trail->DeltaDuration, 0.125f);
    EXPECT_EQ(trail->ThingToSpawn.Get(), field->Trail.Get());

    Note2* circles = MakeNote("Prefabs/CircleField");
    circles->NumberOfCircles = 4;
    circles->RandomPosition = false;
    circles->Positions = {{0, 0}, {1, 1}};
    circles->CircleSpawner = engine::Resources::LoadTemplate("Prefabs/CircleWarning");
    circles->Spawn(beat);
    auto cf = engine::World::FindObjectsOfType<CircleField>();
    ASSERT_EQ(cf.size(), 1u);
    EXPECT_FLOAT_EQ(cf[0]->DelayTime, 1);
    EXPECT_EQ(cf[0]->NumberOfCircles, 4);
    EXPECT_FALSE(cf[0]->RandomPosition);
    // Four circles with two positions is deliberate: the list is handed over as it is, neither
    // padded nor cut to the count.
    EXPECT_EQ(cf[0]->Position.size(), 2u);

    Note2* laser = MakeNote("Prefabs/LaserWarning", {-1, 0});
    laser->Angles = 35;
    laser->Laser = engine::Resources::LoadTemplate("Prefabs/BigLaser");
    laser->Spawn(beat);
    auto lasers = engine::World::FindObjectsOfType<LaserSpawner>();
    ASSERT_EQ(lasers.size(), 1u);
    EXPECT_FLOAT_EQ(lasers[0]->DelayTime, 1);
    EXPECT_FLOAT_EQ(lasers[0]->Angles, 35);
    // The angle arrives twice, as a setting for the laser to come and as the rotation of the
    // warning itself.
    EXPECT_FLOAT_EQ(lasers[0]->transform().rotation(), 35);
    EXPECT_EQ(lasers[0]->Laser.Get(), laser->Laser.Get());
}

TEST(Note2, ATemplateWithTwoKindsMakesTwoCopies) {
    StageWorld w;
    SetProgression(30);
    Note2* n = MakeNote("Prefabs/BulletSpawner");
    n->ThingToSpawn = DormantTemplate("Combo", {&BulletSpawner::StaticType(), &CircleField::StaticType()});
    // The bullet is set on the template so that each copy inherits it; the note has no part in
    // supplying it here.
    n->ThingToSpawn.Get()->GetComponent<BulletSpawner>()->Bullet =
        engine::Resources::LoadTemplate("Prefabs/Bullet");
    n->CircleSpawner = engine::Resources::LoadTemplate("Prefabs/CircleWarning");
    n->Spawn(0.5f);
    std::size_t copies = 0;
    // The note makes one copy per kind it recognises, and each copy carries both components.
    // Counting BulletSpawner alone therefore finds both copies, with the template itself left out
    // and the name prefix excluding unrelated spawners.
    for (auto* s : engine::World::FindObjectsOfType<BulletSpawner>())
        copies += s->gameObject() != n->ThingToSpawn.Get() && s->gameObject()->name.rfind("Combo", 0) == 0;
    EXPECT_EQ(copies, 2u);
}

TEST(Note2, BigLasersGiveWayToTheFirstObstacleForBeginners) {
    // 19 and 20 sit on either side of the limit. In the third row the first obstacle is a bullet
    // field, which cannot stand in for a laser, so the note must create nothing instead of falling
    // back to the big one.
    struct Case {
        int progression;
        bool brokenStandIn;
        const char* made;   // the warning created, or nullptr
        const char* fires;  // the laser it leaves: a small warning never leaves a big laser
    } cases[] = {
        {19, false, "LaserWarning", "Laser"},
        {20, false, "BigLaserWarning", "BigLaser"},
        {19, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        StageWorld w;
        SetProgression(c.progression);
        w.game()->Obstacles = {engine::Resources::LoadTemplate(c.brokenStandIn ? "Prefabs/BulletField"
                                                                               : "Prefabs/LaserWarning")};
        Note2* n = MakeNote("Prefabs/BigLaserWarning");
        n->Laser = engine::Resources::LoadTemplate("Prefabs/BigLaser");
        n->Spawn(0.5f);
        // By now the note already points at the small warning while its Laser field was set to the
        // big one. The second release checks that this pairing does not slip through.
        if (c.made) n->Spawn(0.5f);  // a second release (a repeat) is replaced as the first
        auto lasers = engine::World::FindObjectsOfType<LaserSpawner>();
        if (!c.made) {
            EXPECT_TRUE(lasers.empty());
            EXPECT_TRUE(engine::World::FindObjectsOfType<BulletFieldSpawner>().empty())
                << "a broken stand-in stops the note there";
            continue;
        }
        ASSERT_EQ(lasers.size(), 2u) << c.progression;
        for (auto* l : lasers) {
            // Searching at position 0 alone makes this a prefix test, so BigLaserWarning does not
            // pass for LaserWarning.
            EXPECT_EQ(l->gameObject()->name.rfind(c.made, 0), 0u) << l->gameObject()->name;
            ASSERT_TRUE(l->Laser);
            // Compared in full, as the laser is the template itself and not a renamed copy.
            EXPECT_EQ(l->Laser.Get()->name, c.fires) << c.progression;
        }
        if (c.progression < 20) {
            EXPECT_EQ(n->ThingToSpawn.Get(), w.game()->Obstacles[0].Get()) << "replaced for good";
        }
    }
}

TEST(BeatOffset, ShiftsTheNotesOfItsObjectOnce) {
    StageWorld w({.scene = ""});
    // The group is built dormant so that the orders and Ammount are in place before Wake lets the
    // offset act on them.
    engine::GameObject* go = engine::World::CreateDormant("Group", -1, nullptr);
    auto* a = static_cast<Note2*>(engine::World::AddDormantComponent(go, Note2::StaticType()));
    auto* b = static_cast<Note2*>(engine::World::AddDormantComponent(go, Note2::StaticType()));
    auto* off = static_cast<BeatOffset*>(engine::World::AddDormantComponent(go, BeatOffset::StaticType()));
    a->Order = 4;
    b->Order = 6.5f;
    off->Ammount = 16;
    auto* elsewhere = engine::World::CreateGameObject("Other")->AddComponent<Note2>();
    elsewhere->Order = 1;
    engine::World::Wake(go);
    // Several steps pass so that an offset applied on each step would show: 4 + 16 must stay 20
    // and not grow to 36.
    w.Step(5);
    EXPECT_FLOAT_EQ(a->Order, 20);
    EXPECT_FLOAT_EQ(b->Order, 22.5f);
    EXPECT_FLOAT_EQ(elsewhere->Order, 1);
}

TEST(Repeater, ReleasesItsNoteAgainDeltaApart) {
    StageWorld w;
    SetProgression(30);
    GameContext::Run().SpeedScale = 2;
    Note2* n = MakeNote("Prefabs/BulletSpawner");
    n->PreparingTime = 8;  // rings warn for 2 s, so all three are seen before the first fires
    auto* r = n->gameObject()->AddComponent<Repeater>();
    // Counts the extra releases, not the total, so the note's own Spawn plus two repeats makes
    // three rings.
    r->RepeatNumber = 2;
    r->Delta = 1;  // 0.5 s at speed 2
    auto rings = [] { return engine::World::FindObjectsOfType<BulletSpawner>().size(); };
    n->Spawn(0.5f);
    r->Repeat(0.5f);
    // Repeat waits one Delta before its first release, so calling it adds nothing at once.
    EXPECT_EQ(rings(), 1u);
    // 27 steps stop just short of 0.5 s and the next 6 go past it, which pins the first repeat to
    // a narrow window. The 30 after that cover one more Delta.
    w.Step(27);
    EXPECT_EQ(rings(), 1u);
    w.Step(6);
    EXPECT_EQ(rings(), 2u);
    w.Step(30);
    EXPECT_EQ(rings(), 3u) << "the note and two repeats";
    // Long enough for the last ring to finish its warning and fire. A score of 3 with no rings
    // left shows that each fired and that the repeats stopped.
    w.Step(200);
    EXPECT_EQ(w.model()->Score(), 3) << "each ring fired once, and no more repeats";
    EXPECT_EQ(rings(), 0u);
}

}  // namespace
