#pragma once
// Turns the first finger's movement (on the desktop: the mouse held down) into drag deltas for
// every avatar, starts the run on the first drag, and carries the game-wide input switches.
// Lives under the persistent root.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "stage/Stage.h"

namespace Ravlune::Player {
class PlayerControl;
}

namespace Ravlune::System {

class InputHandler : public engine::Component {
    ENGINE_COMPONENT(InputHandler)
public:
    static constexpr float kProtectSeconds = 1.5f;

    bool Enabled = false;
    bool VerticalMovement = false;
    std::vector<engine::Ref<Ravlune::Player::PlayerControl>> players;
    RunRef gameplayController;  // the scene's run, taken at each scene load
    int mouseState = 0;
    engine::Vec3 startPosition, previousPosition;

    static void DeclareFields(engine::FieldList<InputHandler>& f) {}
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void ProtectInput();
    void UpdatePlayers();

private:
    void OnSceneLoaded(const std::string& name);
    void Collect();  // adds this frame's drag to the pending delta, once per frame
    void Deliver(engine::Vec2 delta);
    engine::Routine Protect();

    engine::Vec2 pending_;
    bool hasPending_ = false;
    long long collectedFrame_ = -1;
};

}  // namespace Ravlune::System
