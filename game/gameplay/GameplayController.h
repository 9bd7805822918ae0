#pragma once
// The run's flow: start, progress, damage, revive, game over.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class SpawnerController;
namespace Ravlune::Player {
class PrimaryControl;
}

class GameplayController : public Ravlune::AMVC::ControllerOf<GameplayApplication> {
    ENGINE_COMPONENT(GameplayController)
public:
    // 1 for a normal run; 1.25 and up by 0.15 (at most 2.6) in endless mode.
    static inline float SpeedScale = 1;

    // Scene data.
    engine::Ref<Ravlune::Player::PrimaryControl> Player;   // found by type when the scene leaves it empty
    engine::Ref<::SpawnerController> SpawnerController;
    // Until the beat scheduler exists these stand in for its BeatDuration and BeatPosition.
    float BeatDuration = 0.5f;                              // seconds per beat
    engine::Ref<engine::GameObject> BeatPosition;           // the judge line

    bool IsGameStarted = false;
    bool IsGameOver = false;
    std::string LastObstacle;                               // the last object that hurt the avatar

    static void DeclareFields(engine::FieldList<GameplayController>& f);

    // Scene start: input protected for 1.5 s, the avatar shielded.
    void Start() override;
    // The first drag starts the run.
    void StartGame();
    // The avatar (or its mirror) was hit: shield it, and take a life unless it was the mirror.
    void OnDamaged(bool isMirror);
    void OnScoreAchieved(int score);
    void OnControlSplit();
    engine::Vec2 BeatLinePoint() const;
};
