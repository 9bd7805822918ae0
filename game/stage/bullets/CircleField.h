#pragma once
// Places NumberOfCircles circle warnings (composite spawners) of random size, at random points of
// the visible field or at the fixed points of Position, hands them its DelayTime, and goes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

class CircleField : public engine::Component {
    ENGINE_COMPONENT(CircleField)
public:
    int NumberOfCircles = 3;
    engine::Prefab CircleSpawner;  // carries a CompositSpawner
    float MinScale = 1, MaxScale = 1;
    float DelayTime = 1;  // seconds, handed to each circle
    bool RandomPosition = true;
    std::vector<engine::Vec2> Position;  // the fixed points, used in order

    static void DeclareFields(engine::FieldList<CircleField>& f);
    void Start() override;

    // How many circles the field places for a player at this progression.
    int CircleCount(int progression) const;

private:
    engine::Routine Place();
    engine::Vec2 RandomVisiblePoint() const;
};
