#pragma once
// A projectile flying straight along its own up direction at Speed × the speed scale. It never
// turns or stops; a lifetime component on its template ends it.
#include "engine/core/Component.h"

class Bullet : public engine::Component {
    ENGINE_COMPONENT(Bullet)
public:
    float Speed = 3;  // world units per second at speed scale 1

    static void DeclareFields(engine::FieldList<Bullet>& f);
    void FixedUpdate() override;
};
