#pragma once
// Plays one song from start to result without a person: after start-up it makes a song of the
// database current (as the song list and loading screen do), or imports an MP3 of the player's own
// (as the music browser does, through the real analysis screen), opens the gameplay scene with the
// built-in player, answers the revive offer, lets the real results screen count and save the
// result into the profile, and then writes the run's result as JSON.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

class GameplayController;

class AutoplayDirector : public engine::Component {
    ENGINE_COMPONENT(AutoplayDirector)
public:
    std::string songId;
    std::string ownSong;  // when set, this MP3 file is played as the player's own song instead
    std::string resultPath;
    std::string contentDir;  // where downloadable songs are taken from (the content server's folder)
    float speed = 0;         // when set, the run plays at this speed scale (to measure endless speeds)
    std::string theme;       // when set, the stage shows this catalogue theme instead of the player's
    std::string screenshotPath;
    float screenshotAt = -1;  // seconds into the run (once, mid-song); below 0: the results as the run ends
    float clearance = -1;     // when set, the built-in player keeps only this half-width free (gets hit)
    bool still = false;       // the player starts the run and never moves (what a level asks of nobody)
    // What it does on the revive screen, through the screen's own buttons: "gems" (50 gems, or
    // the decline when the player has fewer), "ad" (a rewarded ad) or "decline" (after the countdown).
    std::string revive = "decline";

    void Start() override;
    void Update() override;
    bool Finished() const { return finished_; }
    // True while the run waits on other threads, which take real time: an own song's import and
    // analysis, or any song's audio being read and decoded (at start-up or on the loading screen).
    bool WaitingForWorkers() const;
    int ExitCode() const { return exitCode_; }

private:
    void OnSceneLoaded(const std::string& name);
    void BeginSong();
    void BeginOwnSong();
    void WatchAnalysis();
    bool IsGameplayScene(const std::string& name) const;
    void Fail(const std::string& message);
    void WriteResult();
    // A picture of the results is still to be taken as the run ends.
    bool ShotAtTheEndPending() const { return screenshotAt < 0 && !screenshotPath.empty() && !shotTaken_; }

    enum class State { WaitingForStart, Loading, Playing, Results, Done } state_ = State::WaitingForStart;
    int gemsBefore_ = 0;  // the profile's balance when the song began
    engine::Ref<GameplayController> controller_;
    bool revived_ = false;
    bool reviveOffered_ = false;  // the revive screen is up and not yet answered
    bool reviveTaken_ = false;    // gems paid or the ad asked for: the gameplay scene comes again
    void AnswerRevive();
    double adAskedAt_ = -1;  // real time when the revive's ad was asked for
    static constexpr double kAdPatienceSeconds = 15;
    double startedAt_ = -1;  // game time when the run began
    bool shotTaken_ = false;
    double resultsSettledAt_ = -1;  // game time when the results screen has stopped moving
    static constexpr double kResultsSettleSeconds = 0.6;
    bool ownFromCache_ = false;  // the own song's level came from the cache
    bool finished_ = false;
    int exitCode_ = 0;
};
