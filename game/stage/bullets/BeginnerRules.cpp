/*
 * Decides by the progression number alone how far hazards are softened. Templates are recognised
 * by a piece of their root object's name, so renaming a template changes which rule applies to it.
 */
#include "stage/bullets/BeginnerRules.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "meta/components/ProfileComponent.h"

namespace {
// An empty prefab matches nothing, so callers get it back unchanged.
bool NameContains(const engine::Prefab& p, const char* part) {
    const engine::GameObject* root = p.Get();
    return root && root->name.find(part) != std::string::npos;
}
}  // namespace

int PlayerProgression() {
    auto* p = Ravlune::Components::Profile::Current();
    return p ? p->UserProgression : 0;
}

engine::Prefab BeginnerBullet(const engine::Prefab& bullet, int progression) {
    if (progression > 14 || !NameContains(bullet, "SnakeBullet")) return bullet;
    engine::Prefab plain = engine::Resources::LoadTemplate("Prefabs/Bullet");
    // If the plain bullet cannot be loaded, the snake bullet stays.
    return plain ? plain : bullet;
}

int BeginnerCircleCount(int count, int progression) {
    // Up to progression 9, 5 circles become 2, and both 1 and 0 become 1.
    return progression <= 9 ? std::max(1, count / 2) : count;
}

bool ReplaceBigLaser(const engine::Prefab& laser, int progression) {
    return progression < 20 && NameContains(laser, "Big");
}
