#pragma once
// What every warning of the second timeline does when its hazard comes: the camera jolts and the
// run scores a point. Shared by the bullet spawners, fields and composite spawners.
namespace engine {
class GameObject;
}

// Shakes the main camera at level 0 (when it has a shake) and adds one point to the run's score.
void ShakeCameraAndScore();

// Plays the object's animator (or the first among its children) at the run's speed scale.
void MatchAnimatorToSpeed(engine::GameObject& go);
