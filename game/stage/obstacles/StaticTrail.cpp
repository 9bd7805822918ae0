/*
 * Keeps points behind the object and copies them to the line renderer each frame. Updating drops
 * expired points, drifts the rest and lays a new one if needed. points holds one entry more than
 * spawnTimes, as the head has no time.
 */
#include "stage/obstacles/StaticTrail.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

ENGINE_REGISTER_COMPONENT(StaticTrail)

void StaticTrail::DeclareFields(engine::FieldList<StaticTrail>& f) {
    f.Add("lifetime", &StaticTrail::lifetime)
        .Add("minimumVertexDistance", &StaticTrail::minimumVertexDistance)
        .Add("velocity", &StaticTrail::velocity);
}

void StaticTrail::Awake() {
    line = GetComponent<engine::LineRenderer>();
    if (auto* l = line.Get()) l->useWorldSpace = true;
    points = {transform().position()};
    spawnTimes.clear();
    Draw();
}

void StaticTrail::Update() {
    const float now = static_cast<float>(engine::Time::TimeSinceStart());
    const float dt = engine::Time::DeltaTime();
    // The oldest point is at the back of points but its time is at the front of spawnTimes; with a
    // lifetime of 5, one laid at 10 goes after 15.
    while (!spawnTimes.empty() && spawnTimes.front() + lifetime < now && points.size() > 1) {
        points.pop_back();
        spawnTimes.pop_front();
    }
    for (std::size_t i = 1; i < points.size(); ++i) points[i] = points[i] - velocity * dt;
    engine::Vec3 here = transform().position();
    // Measured after the drift, so an object at rest also lays points when velocity carries the
    // last one away.
    bool far =
        points.size() >= 2 && engine::Vec2::Distance(here.xy(), points[1].xy()) > minimumVertexDistance;
    if (points.size() < 2 || far) {
        points.insert(points.begin() + 1, here);
        spawnTimes.push_back(now);
    }
    points[0] = here;
    Draw();
}

void StaticTrail::Draw() {
    auto* l = line.Get();
    if (!l) return;
    l->points.clear();
    for (auto& p : points) l->points.push_back(p.xy());
}
