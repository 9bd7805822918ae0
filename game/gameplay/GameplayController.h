#pragma once
// The run's flow: set-up, start on the first drag, progress and palette phases, bonus time and the
// level's end, pausing; damage, lives, the single revive, game over, the split avatar and endless
// mode.
#include <chrono>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"
#include "stage/RunEvents.h"
#include "stage/Stage.h"

class SpawnerController;
class BeatsController;
class BeatsController2;
class ProgressBar;
namespace Ravlune::Player {
class PrimaryControl;
}
namespace Talmer::Services {
struct SongContext;
}

class GameplayController : public Ravlune::AMVC::ControllerOf<GameplayApplication>, public RunEvents {
    ENGINE_COMPONENT(GameplayController)
public:
    // Scene data.
    engine::Ref<Ravlune::Player::PrimaryControl> Player;  // found by type when the scene leaves it empty
    engine::Ref<engine::GameObject> Mirror;               // the mirrored avatar, inactive until a split
    engine::Ref<::ProgressBar> Progress;
    engine::Ref<::SpawnerController> SpawnerController;
    engine::Ref<::BeatsController> BeatsController;    // found among the descendants, or loaded per song
    engine::Ref<::BeatsController2> BeatsController2;  // the second timeline; absent for most songs
    // Seconds per beat: the main scheduler's once it exists (the spawner reads it for gravity delays).
    float BeatDuration = 0.5f;
    engine::Ref<engine::GameObject> BeatPosition;  // the judge line; else the object tagged "BeatRay"

    bool IsGameStarted = false;
    bool IsGameOver = false;
    float GameProgress = 0;    // percent of the song played
    std::string LastObstacle;  // the last object that hurt the avatar

    static void DeclareFields(engine::FieldList<GameplayController>& f);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    void StartGame() override;
    void OnPaused();
    void Restart();
    void OnDamaged(bool isMirror) override;
    void OnRevive();
    void OnGameOver();
    void OnScoreAchieved(int score) override;
    void OnControlSplit() override;
    void Analytics_GameOver();

    engine::Vec2 BeatLinePoint() const override;

    // What the stage reports and asks (the rest of RunEvents is above).
    void SetLastObstacle(const std::string& name) override { LastObstacle = name; }
    void OnGemCollected() override;
    bool HasRunStarted() const override { return IsGameStarted; }
    bool IsRunOver() const override { return IsGameOver; }
    float SecondsPerBeat() const override { return BeatDuration; }
    void SetSecondsPerBeat(float seconds) override { BeatDuration = seconds; }
    std::optional<float> BeatClock() const override;
    std::optional<engine::Vec2> PlayerPosition() const override;
    ::SpawnerController* Spawner() const override;
    std::optional<RunTally> Tally() override;
    const std::string& LevelName() const { return levelName_; }
    int BackgroundPhase() const { return backgroundPhase_; }
    float SongLength() const { return songLength_; }

    // The song context of the current run, as the song events send it.
    static Talmer::Services::SongContext CurrentSongContext();
    // The fail event's progress: the song percent plus 100 per completed endless cycle.
    static int FailProgress(float gameProgress, float speedScale);
    // The next endless speed after a completed song.
    static float NextEndlessSpeed(float speedScale);

private:
    engine::Ref<::BeatsController2> LoadSecondScheduler(const std::string& targetScene);
    engine::Routine ProgressRoutine();
    engine::Routine BonusTime();
    engine::Routine EndlessMode();
    engine::Routine FinishLevel();
    engine::Routine TutorialSwitchOff();
    void Fireworks(float y);
    void StopSchedulers();
    void StopProgress();

    engine::RoutineId progressRoutine_ = 0;
    int backgroundPhase_ = 0;
    float songLength_ = 0;
    std::string levelName_;
    engine::Ref<engine::GameObject> tutorial_;
    engine::Prefab advancedTutorial_;
    engine::Prefab bonusFirework_;
    bool enabledOnce_ = false;
};
