#pragma once
// The built-in player: looks at the obstacles coming down towards the avatar and steers through
// the real input path, with drags of the pointer, as a person would.
#include "autoplay/ThreatScan.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

class GameplayController;
namespace Ravlune::Player {
class PrimaryControl;
}

class Autoplay : public engine::Component {
    ENGINE_COMPONENT(Autoplay)
public:
    float lookAhead = 3.0f;   // world units above the avatar that count as "coming"
    float clearance = 0.62f;  // half-width kept free around a block's centre
    static void DeclareFields(engine::FieldList<Autoplay>& f) {
        f.Add("lookAhead", &Autoplay::lookAhead).Add("clearance", &Autoplay::clearance);
    }
    void Update() override;

    // The x the avatar should be at, given its x and the x of the blocks coming at it.
    static float ChooseTarget(float currentX, const std::vector<float>& blockXs, float clearance, float minX,
                              float maxX);

private:
    // The target point to steer to this frame: past the rows of blocks only, or, with anything
    // else in sight or the avatar free to move up and down, a path clear of everything seen.
    engine::Vec2 Target(Ravlune::Player::PrimaryControl& avatar);
    void Steer(engine::Vec2 pixels);
    void Press(engine::Vec2 pixel);
    void Move(engine::Vec2 pixel);
    void Release();
    engine::Ref<Ravlune::Player::PrimaryControl> avatar_;
    engine::Ref<GameplayController> controller_;
    bool pressed_ = false;
    engine::Vec2 pointer_;
    int idleFrames_ = 0;
    ThreatScan scan_;
    engine::Vec2 home_;
    bool homeKnown_ = false;
    float frameTime_ = 1.0f / 60;  // smoothed
};
