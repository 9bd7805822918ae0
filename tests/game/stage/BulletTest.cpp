// Bullets, rings, fields, circle fields and their lifetimes on a headless stage.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "StageWorld.h"
#include "core/GameContext.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "meta/components/ProfileComponent.h"
#include "stage/background/ResourcesManager.h"
#include "stage/bullets/BeginnerRules.h"
#include "stage/bullets/Bullet.h"
#include "stage/bullets/BulletFieldSpawner.h"
#include "stage/bullets/BulletFlashShape.h"
#include "stage/bullets/BulletSpawner.h"
#include "stage/bullets/CircleField.h"
#include "stage/bullets/CompositSpawner.h"
#include "stage/bullets/DestroyByMovingOutside.h"
#include "stage/bullets/DestroyByTime.h"

namespace {

// Records every object whose trigger area it entered.
class TouchRecorder : public engine::Component {
    ENGINE_COMPONENT(TouchRecorder)
public:
    static void DeclareFields(engine::FieldList<TouchRecorder>&) {}
    // A set, so an object that enters more than once between two reads counts once. The pointers
    // serve as identities only, since a touched object may be gone by the time they are read.
    void OnTriggerEnter2D(engine::Collider2D* other) override { touched.insert(other->gameObject()); }
    std::set<const engine::GameObject*> touched;
};
ENGINE_REGISTER_COMPONENT(TouchRecorder)

void SetProgression(int p) {
    // Needs a stage with a live profile. The ASSERT leaves only this helper, so without one the
    // calling test goes on with the failure recorded.
    auto* profile = Ravlune::Components::Profile::Current();
    ASSERT_NE(profile, nullptr);
    profile->UserProgression = p;
}

// Takes a new snapshot on each call. The pointers are good only until a bullet is removed, so
// tests call it again after stepping when they need the current set.
std::vector<engine::GameObject*> Bullets() {
    std::vector<engine::GameObject*> out;
    for (auto* b : engine::World::FindObjectsOfType<Bullet>()) out.push_back(b->gameObject());
    return out;
}

// Brings an angle into 0 to 360. fmod keeps the sign of its input, so -90 stays -90 and needs the
// extra turn to become 270, while 450 becomes 90 directly.
float Wrap(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

// Every bullet whose circle meets the avatar's is reported as a touch, and no other: a swarm of
// bullets crossing a still avatar from random points and headings, checked against the distance
// between centres after every physics step.
TEST(Bullet, TouchesTheAvatarExactlyWhenTheCirclesMeet) {
    // No scene is loaded, so the avatar made here is the only thing for the bullets to meet.
    StageWorld w({.scene = ""});
    constexpr float kAvatarRadius = 0.3f;
    auto* avatar = engine::World::CreateGameObject("Avatar");
    avatar->transform.localPosition = {0.4f, -1.0f, 0};
    auto* body = avatar->AddComponent<engine::Rigidbody2D>();
    // A kinematic body isn't pushed by contacts or gravity, so the avatar stays where the distance
    // check assumes it is.
    body->bodyType = engine::RigidbodyType2D::Kinematic;
    avatar->AddComponent<engine::CircleCollider2D>()->radius = kAvatarRadius;
    auto* recorder = avatar->AddComponent<TouchRecorder>();

    // The fixed seed gives the same swarm on every run, which makes a mismatch repeatable.
    engine::Random::InitState(7);
    std::vector<engine::Ref<engine::GameObject>> fired;
    for (int i = 0; i < 400; ++i) {
        float x = engine::Random::Range(-2.8f, 2.8f), y = engine::Random::Range(-5.5f, 5.5f);
        engine::GameObject* b = w.Spawn("Prefabs/Bullet", {x, y, 0});
        b->transform.localRotation = engine::Random::Range(0.0f, 360.0f);
        b->GetComponent<Bullet>()->Speed = engine::Random::Range(1.0f, 6.0f);
        fired.emplace_back(b);
    }
    // All bullets come from the same prefab, so the radius of the first holds for the whole swarm.
    // Two circles meet when their centres are no further apart than the sum of the radii.
    const float bulletRadius = fired.front()->GetComponent<engine::CircleCollider2D>()->radius;
    const float reach = kAvatarRadius + bulletRadius;

    // By index: a bullet leaving the field is removed, and its address means nothing after that.
    std::map<const engine::GameObject*, int> indexOf;
    for (std::size_t i = 0; i < fired.size(); ++i) indexOf[fired[i].Get()] = static_cast<int>(i);
    std::set<int> expected, touched;
    // Read once, before the loop, because the avatar never moves.
    const engine::Vec2 centre = avatar->transform.position().xy();
    for (int step = 0; step < 240; ++step) {
        w.Step(1);  // one physics step a frame
        for (std::size_t i = 0; i < fired.size(); ++i) {
            engine::GameObject* b = fired[i].Get();
            // A removed bullet can't meet anything any more; what it did earlier is already in the
            // sets.
            if (!b) continue;
            engine::Vec2 d = b->transform.position().xy() - centre;
            if (std::sqrt(d.x * d.x + d.y * d.y) <= reach) expected.insert(static_cast<int>(i));
        }
        // Addresses are turned into indices right after each step. An object that isn't one of the
        // bullets makes at() throw, so a stray touch can't be overlooked.
        for (const engine::GameObject* t : recorder->touched) touched.insert(indexOf.at(t));
        recorder->touched.clear();
    }
    // Two empty sets would also be equal, so the test first makes sure that enough bullets cross
    // the avatar, and then that fewer than 200 of the 400 do.
    ASSERT_GT(expected.size(), 5u) << "the swarm crosses the avatar";
    EXPECT_LT(expected.size(), fired.size() / 2) << "and most bullets miss it";
    EXPECT_EQ(touched, expected);
}

// Goes through the whole stage, from the collision to the life count in the model. The bullet
// starts 1.5 units below the player and needs at most half a second at speed 3, so 60 frames are
// enough; exactly one life may be lost.
TEST(Bullet, CostsTheAvatarALifeThroughItsCollision) {
    StageWorld w;
    w.EnableInput();  // past the shield of the run's start
    engine::GameObject* player = w.player();
    ASSERT_NE(player, nullptr);
    const int lives = w.model()->Life;
    engine::Vec3 at = player->transform.position();
    engine::GameObject* b = w.Spawn("Prefabs/Bullet", {at.x, at.y - 1.5f, 0});  // heading up
    b->GetComponent<Bullet>()->Speed = 3;
    w.Step(60);
    EXPECT_EQ(w.model()->Life, lives - 1);
}

// Rotation turns counter-clockwise from straight up, so 90 flies to the left and -90 to the right.
// After one second the distance is 2 x the speed scale: 2.5 units at 1.25 and 4 at 2.
TEST(Bullet, FliesAlongItsUpDirectionAtTheSpeedScale) {
    struct Case {
        float rotation, speedScale;
        engine::Vec2 direction;
    } cases[] = {{0, 1, {0, 1}}, {90, 1, {-1, 0}}, {180, 1.25f, {0, -1}}, {-90, 2, {1, 0}}};
    for (const Case& c : cases) {
        StageWorld w({.scene = ""});
        GameContext::Run().SpeedScale = c.speedScale;
        engine::GameObject* b = w.Spawn("Prefabs/Bullet", {0, 0, 0});
        b->transform.localRotation = c.rotation;
        b->GetComponent<Bullet>()->Speed = 2;
        w.Step(60);  // one second of physics steps
        engine::Vec2 p = b->transform.position().xy();
        EXPECT_NEAR(p.x, c.direction.x * 2 * c.speedScale, 1e-3) << c.rotation;
        EXPECT_NEAR(p.y, c.direction.y * 2 * c.speedScale, 1e-3) << c.rotation;
    }
}

// A bullet's angle is the spawner's heading plus DeltaAngles plus an equal share of the circle.
// Three bullets with heading 30 stand at 30, 150 and 270; one bullet with delta -90 stands at 270.
// Zero bullets is a valid ring that fires nothing.
TEST(BulletSpawner, FiresAnEvenRingTurnedByDeltaAngles) {
    struct Case {
        int bullets;
        float delta, heading;
        std::vector<float> angles;
    } cases[] = {
        {4, 45, 0, {45, 135, 225, 315}},
        {3, 0, 30, {30, 150, 270}},
        {1, -90, 0, {270}},
        {0, 45, 0, {}},
    };
    for (const Case& c : cases) {
        StageWorld w;
        engine::GameObject* go = w.Spawn("Prefabs/BulletSpawner", {1, 2, 0});
        go->transform.localRotation = c.heading;
        auto* s = go->GetComponent<BulletSpawner>();
        s->NumberOfBullets = c.bullets;
        s->DeltaAngles = c.delta;
        s->BulletSpeed = 5;
        // Fires directly, without waiting for the warning. No frame runs before the checks, so the
        // bullets are still at the spawner's own position.
        s->FireRing();
        auto bullets = Bullets();
        ASSERT_EQ(bullets.size(), c.angles.size()) << c.bullets;
        // Multisets compare the angles whatever order the bullets are found in, and still notice
        // two bullets at the same angle.
        std::multiset<int> got, want;
        for (auto* b : bullets) {
            // Rounding can turn 359.9999 into 360, so the result is reduced once more to make it
            // equal to 0.
            got.insert(static_cast<int>(std::lround(Wrap(b->transform.rotation()))) % 360);
            EXPECT_FLOAT_EQ(b->GetComponent<Bullet>()->Speed, 5);
            EXPECT_NEAR(b->transform.position().x, 1, 1e-5);
            EXPECT_NEAR(b->transform.position().y, 2, 1e-5);
        }
        for (float a : c.angles) want.insert(static_cast<int>(std::lround(Wrap(a))) % 360);
        EXPECT_EQ(got, want) << c.bullets << " bullets";
        EXPECT_EQ(w.model()->Score(), 1) << "a ring scores once, even an empty one";
    }
}

// 2 s at scale 1.25 become 1.6 s, or 96 frames. The test looks at frame 92, where only the warning
// may exist, and at frame 98, where the spawner has gone and left its ring. The eight bullets are
// the prefab's own count, since none is set here.
TEST(BulletSpawner, WarningIsShortenedByTheSpeedScale) {
    StageWorld w;
    GameContext::Run().SpeedScale = 1.25f;
    engine::GameObject* go = w.Spawn("Prefabs/BulletSpawner", {0, 0, 0});
    go->GetComponent<BulletSpawner>()->DelayTime = 2;
    engine::Ref<engine::GameObject> ref(go);
    w.Step(92);  // 1.53 s
    EXPECT_TRUE(ref);
    EXPECT_TRUE(Bullets().empty());
    w.Step(6);  // 1.63 s: past 2 / 1.25 = 1.6 s
    EXPECT_FALSE(ref);
    EXPECT_EQ(Bullets().size(), 8u);
}

// The switch lies at progression 15: at 14 a snake bullet is replaced by a plain one, at 15 it is
// kept. A spawner that already fires plain bullets is left as it is, even at 0.
TEST(BulletSpawner, BeginnersGetPlainBulletsInsteadOfSnakeBullets) {
    struct Case {
        const char* bullet;
        int progression;
        const char* fired;
    } cases[] = {{"Prefabs/SnakeBullet", 14, "Bullet"},
                 {"Prefabs/SnakeBullet", 15, "SnakeBullet"},
                 {"Prefabs/Bullet", 0, "Bullet"}};
    for (const Case& c : cases) {
        StageWorld w;
        SetProgression(c.progression);
        engine::GameObject* go = w.Spawn("Prefabs/BulletSpawner", {0, 0, 0});
        auto* s = go->GetComponent<BulletSpawner>();
        s->Bullet = engine::Resources::LoadTemplate(c.bullet);
        s->NumberOfBullets = 2;
        s->DelayTime = 0.1f;
        w.Step(10);
        auto bullets = Bullets();
        ASSERT_EQ(bullets.size(), 2u);
        EXPECT_NE(bullets[0]->name.find(c.fired), std::string::npos) << bullets[0]->name;
        // "SnakeBullet" contains "Bullet" too, so finding the expected name isn't enough to prove
        // a plain bullet.
        if (std::string(c.fired) == "Bullet") {
            EXPECT_EQ(bullets[0]->name.find("Snake"), std::string::npos);
        }
    }
}

// Checks the field's timing, its rectangle and its score in one run. All durations are divided by
// the speed scale, while the bullet speed is multiplied by it.
TEST(BulletFieldSpawner, FiresVolleysInsideItsRectangleUntilItsLifetimeEnds) {
    StageWorld w;
    GameContext::Run().SpeedScale = 1.25f;
    engine::GameObject* go = w.Spawn("Prefabs/BulletField", {2, 2, 0});
    engine::Ref<engine::GameObject> ref(go);
    auto* f = go->GetComponent<BulletFieldSpawner>();
    f->Number = 3;
    f->BulletSpeed = 4;
    f->SpawnRate = 0.5f;  // 0.4 s at 1.25
    f->Lifetime = 1.0f;   // 0.8 s: volleys at 0, 0.4 and (maybe) 0.8 s
    // The field object stands at (2, 2), outside this rectangle, so bounds taken relative to it
    // would put the volley in the wrong place and fail the checks below.
    f->MinBound = {-1, 3};
    f->MaxBound = {1, 4};
    f->MinAngle = 100;
    f->MaxAngle = 120;
    EXPECT_TRUE(Bullets().empty());
    w.Step(1);  // the field starts, and fires at the physics step after its start
    auto first = Bullets();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(w.model()->Score(), 1) << "a volley scores once";
    for (auto* b : first) {
        engine::Vec2 p = b->transform.position().xy();
        // At most one step of flight since the volley; the rectangle is in world units.
        EXPECT_GE(p.x, -1.2f);
        EXPECT_LE(p.x, 1.2f);
        EXPECT_GE(p.y, 2.8f);
        EXPECT_LE(p.y, 4.2f);
        float a = Wrap(b->transform.rotation());
        EXPECT_GE(a, 100 - 1e-3);
        EXPECT_LE(a, 120 + 1e-3);
        EXPECT_FLOAT_EQ(b->GetComponent<Bullet>()->Speed, 4 * 1.25f) << "scaled on firing";
    }
    w.Step(30);  // 0.5 s: the second volley came at 0.4 s
    EXPECT_EQ(w.model()->Score(), 2);
    // By now 61 frames, or 1.02 s, have passed, more than the scaled lifetime of 0.8 s.
    w.Step(30);
    EXPECT_FALSE(ref) << "gone after its lifetime";
    const int volleys = w.model()->Score();
    // The third volley and the end of the field both fall at 0.8 s, so either may come first and
    // both totals are accepted. What matters is that the count stays fixed afterwards.
    EXPECT_TRUE(volleys == 2 || volleys == 3) << volleys;
    w.Step(60);
    EXPECT_EQ(w.model()->Score(), volleys) << "no volley after the end";
}

// The speed scale acts twice: once when the field stores the bullet's speed, 4 x 1.25 = 5, and
// again as the bullet moves, 5 x 1.25 = 6.25 units a second.
TEST(BulletFieldSpawner, FieldBulletsFlyTwiceScaled) {
    StageWorld w;
    GameContext::Run().SpeedScale = 1.25f;
    engine::GameObject* go = w.Spawn("Prefabs/BulletField", {0, 0, 0});
    auto* f = go->GetComponent<BulletFieldSpawner>();
    f->Number = 1;
    f->BulletSpeed = 4;
    // Equal bounds remove the randomness: the bullet starts at (2, 0) and flies straight left, so
    // the distance can be read from x alone.
    f->MinAngle = f->MaxAngle = 90;
    f->MinBound = f->MaxBound = {2, 0};
    // Keeps a second volley out of the first frames, so exactly one bullet is found.
    f->SpawnRate = 10;
    w.Step(2);
    auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    float x0 = bullets[0]->transform.position().x;
    w.Step(60);
    EXPECT_NEAR(x0 - bullets[0]->transform.position().x, 6.25f, 1e-3) << "4 x 1.25 x 1.25 units a second";
}

// With random positions, progression 9 allows two circles at most, so 5 become 2 but 1 stays 1;
// from 10 on all 5 appear. With fixed positions the count is the smaller of circles and points: 6
// circles on 4 points give 4, and 3 circles give 3.
TEST(CircleField, PlacesCirclesByProgressionAndPoints) {
    struct Case {
        int circles, progression;
        bool random;
        int points, placed;
    } cases[] = {
        {1, 9, true, 0, 1},   {5, 9, true, 0, 2},   {5, 10, true, 0, 5},
        {6, 20, false, 4, 4}, {3, 20, false, 4, 3},
    };
    for (const Case& c : cases) {
        StageWorld w;
        SetProgression(c.progression);
        engine::GameObject* go = w.Spawn("Prefabs/CircleField", {0, 0, 0});
        engine::Ref<engine::GameObject> ref(go);
        auto* f = go->GetComponent<CircleField>();
        f->NumberOfCircles = c.circles;
        f->RandomPosition = c.random;
        // Empties the prefab's list first, so that only the points of this case are used.
        f->Position.clear();
        for (int i = 0; i < c.points; ++i) f->Position.push_back({-1.5f + static_cast<float>(i), 1});
        f->MinScale = 0.5f;
        f->MaxScale = 1.5f;
        // Long enough that the circles are still warnings when they are counted two frames later;
        // once one finishes, its CompositSpawner is gone.
        f->DelayTime = 3;
        w.Step(2);
        EXPECT_FALSE(ref) << "the field goes once its circles are placed";
        auto circles = engine::World::FindObjectsOfType<CompositSpawner>();
        ASSERT_EQ(static_cast<int>(circles.size()), c.placed) << c.circles << " at " << c.progression;
        auto* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        // The viewport corners (0, 0) and (1, 1) give the visible rectangle in world units, and
        // random circles have to lie within it.
        engine::Vec2 lo = cam->ViewportToWorldPoint({0, 0, 0}).xy(),
                     hi = cam->ViewportToWorldPoint({1, 1, 0}).xy();
        std::set<float> xs;
        for (auto* s : circles) {
            EXPECT_FLOAT_EQ(s->DelayTime, 3);
            engine::Vec3 scale = s->transform().localScale;
            EXPECT_FLOAT_EQ(scale.x, scale.y);
            EXPECT_GE(scale.x, 0.5f);
            EXPECT_LE(scale.x, 1.5f);
            engine::Vec2 p = s->transform().position().xy();
            if (c.random) {
                EXPECT_TRUE(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) << p.x << "," << p.y;
            } else {
                EXPECT_FLOAT_EQ(p.y, 1);
                xs.insert(p.x);
            }
        }
        if (!c.random) {
            std::set<float> want;
            // When there are more points than circles, the first ones must be used: three circles
            // stand at -1.5, -0.5 and 0.5, and the point at 1.5 stays empty.
            for (int i = 0; i < c.placed; ++i) want.insert(-1.5f + static_cast<float>(i));
            EXPECT_EQ(xs, want) << "the fixed points, in order";
        }
    }
}

// The warning lasts 1 s divided by the speed scale, which is 60 frames at 1 and 30 at 2. Each case
// looks three frames before that moment and three after it. Removal and score must come together,
// neither of them early.
TEST(CompositSpawner, LeavesAHazardOfItsOwnSizeAndScores) {
    struct Case {
        bool withHazard;
        float speedScale;
        int framesBefore;  // still warning after these frames (DelayTime 1)
    } cases[] = {{true, 1, 57}, {false, 1, 57}, {true, 2, 27}};
    for (const Case& c : cases) {
        StageWorld w;
        GameContext::Run().SpeedScale = c.speedScale;
        engine::GameObject* go = w.Spawn("Prefabs/CircleWarning", {1, -2, 0});
        // The odd rotation and size tell apart what the hazard takes over: the size of 1.3 must
        // carry across, the rotation of 40 must not.
        go->transform.localRotation = 40;
        go->transform.localScale = {1.3f, 1.3f, 0};
        auto* s = go->GetComponent<CompositSpawner>();
        s->DelayTime = 1;
        // With nothing to spawn the warning still ends and scores; it just leaves no hazard
        // behind.
        if (!c.withHazard) s->ThingToSpawn = {};
        engine::Ref<engine::GameObject> ref(go);
        w.Step(c.framesBefore);
        EXPECT_TRUE(ref);
        EXPECT_EQ(w.model()->Score(), 0);
        w.Step(6);
        EXPECT_FALSE(ref);
        EXPECT_EQ(w.model()->Score(), 1);
        engine::GameObject* hazard = engine::World::Find("CircleHazard");
        if (!c.withHazard) {
            EXPECT_EQ(hazard, nullptr);
            continue;
        }
        ASSERT_NE(hazard, nullptr);
        EXPECT_EQ(hazard->tag, "Block");
        EXPECT_FLOAT_EQ(hazard->transform.rotation(), 0) << "no rotation";
        EXPECT_FLOAT_EQ(hazard->transform.localScale.x, 1.3f);
        EXPECT_FLOAT_EQ(hazard->transform.position().x, 1);
    }
}

// The limits are 5 to either side and 8 up or down, and an object exactly on one stays. Each axis
// counts alone: (4.9, 7.9) is further from the centre than (5.01, 0), yet it is kept. All cases
// share one world, since the objects don't affect each other.
TEST(DestroyByMovingOutside, RemovesOnlyBeyondTheMargin) {
    struct Case {
        engine::Vec2 at;
        bool removed;
    } cases[] = {{{5, 0}, false},  {{5.01f, 0}, true}, {{-5.01f, 0}, true}, {{0, 8}, false},
                 {{0, -8}, false}, {{0, 8.01f}, true}, {{0, -8.01f}, true}, {{4.9f, 7.9f}, false}};
    StageWorld w({.scene = ""});
    std::vector<engine::Ref<engine::GameObject>> refs;
    for (const Case& c : cases) {
        auto* go = engine::World::CreateGameObject("Stray");
        go->transform.localPosition = {c.at.x, c.at.y, 0};
        go->AddComponent<DestroyByMovingOutside>();
        refs.emplace_back(go);
    }
    w.Step(2);
    for (std::size_t i = 0; i < refs.size(); ++i)
        EXPECT_EQ(!refs[i], cases[i].removed) << cases[i].at.x << "," << cases[i].at.y;
}

// A delay of 1 at scale 2 runs out after 0.5 s, or 30 frames. The object must still be there at
// frame 27 and be gone at 33.
TEST(DestroyByTime, RemovesAfterTheDelayOverTheSpeedScale) {
    StageWorld w({.scene = ""});
    GameContext::Run().SpeedScale = 2;
    auto* go = engine::World::CreateGameObject("Timed");
    go->AddComponent<DestroyByTime>()->Delay = 1;
    engine::Ref<engine::GameObject> ref(go);
    w.Step(27);
    EXPECT_TRUE(ref);
    w.Step(6);
    EXPECT_FALSE(ref);
}

TEST(BulletFlashShape, ShowsTheCurrentShapeUpright) {
    StageWorld w({.scene = ""});
    auto* shapes = GameContext::Get<ResourcesManager>();
    ASSERT_NE(shapes, nullptr);
    // Set before the shape component is created, so the sprite has to follow the manager's current
    // index and not simply the first shape.
    shapes->CurrentShapeIndex = 1;
    auto* parent = engine::World::CreateGameObject("Spinner");
    parent->transform.localRotation = 70;
    auto* child = engine::World::CreateGameObject("Shape", &parent->transform);
    // Parent and child together would turn the shape by 70 + 15 = 85 degrees. The component has to
    // cancel both, not just its own 15, for the shape to stand upright in the world.
    child->transform.localRotation = 15;
    auto* sprite = child->AddComponent<engine::SpriteRenderer>();
    child->AddComponent<BulletFlashShape>();
    w.Step(1);
    EXPECT_EQ(sprite->sprite, shapes->CurrentShape());
    EXPECT_EQ(sprite->sprite, "Textures/FlashDiamond");
    // Half a degree is added before wrapping because a tiny negative rotation would otherwise wrap
    // to almost 360 and fail a comparison with 0.
    EXPECT_NEAR(Wrap(child->transform.rotation() + 0.5f), 0.5f, 1e-3);
}

}  // namespace
