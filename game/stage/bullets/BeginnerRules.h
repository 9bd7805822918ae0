#pragma once
// Gentler hazards for players early in the game, by the profile's progression counter: plain
// bullets instead of snake bullets, fewer circles, and the small laser instead of a big one.
#include "engine/core/Prefab.h"

// The player's progression counter; 0 when there is no profile (a fresh player).
int PlayerProgression();

// The bullet a spawner fires: a snake bullet turns into the plain one (resource "Prefabs/Bullet")
// up to progression 14.
engine::Prefab BeginnerBullet(const engine::Prefab& bullet, int progression);

// Circles a field places: halved, and at least one, up to progression 9.
int BeginnerCircleCount(int count, int progression);

// Whether a laser template gives way to the game's first obstacle: big lasers below progression 20.
bool ReplaceBigLaser(const engine::Prefab& laser, int progression);
