#pragma once
// The run as the stage sees it: what the stage reports (hits, points, splits, gems, the first
// drag) and the little it asks (has the run started or ended, the beat, the judge line, where the
// avatar is). The gameplay controller implements it; the stage never names the run's own types,
// so the run can include the stage and not the other way round.
#include <optional>
#include <string>

#include "engine/core/Math.h"

class SpawnerController;

// The run's numbers, as the stage's own readout shows them.
struct RunTally {
    int lives = 0;
    int score = 0;
    int gems = 0;
};

class RunEvents {
public:
    // An avatar touched something harmful (the mirror reports with isMirror set).
    virtual void OnDamaged(bool isMirror) = 0;
    // The object that hurt the avatar last, by name.
    virtual void SetLastObstacle(const std::string& name) = 0;
    // The avatar splits into itself and its mirror.
    virtual void OnControlSplit() = 0;
    virtual void OnScoreAchieved(int score) = 0;
    virtual void OnGemCollected() = 0;
    // The first drag of a run.
    virtual void StartGame() = 0;

    virtual bool HasRunStarted() const = 0;
    virtual bool IsRunOver() const = 0;
    // Seconds per beat of the level's main timeline.
    virtual float SecondsPerBeat() const = 0;
    virtual void SetSecondsPerBeat(float seconds) = 0;
    // The main beat clock in seconds; empty while the run has no scheduler.
    virtual std::optional<float> BeatClock() const = 0;
    // Where lines meet the avatar: the judge line's point.
    virtual engine::Vec2 BeatLinePoint() const = 0;
    // The player's avatar, when the run has one.
    virtual std::optional<engine::Vec2> PlayerPosition() const = 0;
    virtual SpawnerController* Spawner() const = 0;
    // Empty while the run has no model (not const: finding the model may cache it).
    virtual std::optional<RunTally> Tally() = 0;

protected:
    ~RunEvents() = default;
};
