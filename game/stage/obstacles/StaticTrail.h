#pragma once
// A drawn trail: points laid as the object moves, drifting by -velocity and dropped by age.
// points[0] is the object's current position, then the laid points, newest first.
#include <deque>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/graphics/Renderer.h"

class StaticTrail : public engine::Component {
    ENGINE_COMPONENT(StaticTrail)
public:
    float lifetime = 5;
    float minimumVertexDistance = 0.1f;
    engine::Vec3 velocity;
    engine::Ref<engine::LineRenderer> line;
    std::vector<engine::Vec3> points;
    std::deque<float> spawnTimes;

    static void DeclareFields(engine::FieldList<StaticTrail>& f);
    void Awake() override;
    void Update() override;

private:
    void Draw();
};
