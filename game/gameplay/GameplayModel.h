/*
 * Holds the counters of one run, filled from the game state at set-up. The setters notify nobody,
 * so the controller tells the view after a change.
 */
#pragma once
// The numbers of the current run.
#include <string>

#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class GameplayModel : public Ravlune::AMVC::ModelOf<GameplayApplication> {
    ENGINE_COMPONENT(GameplayModel)
public:
    int Life = 5;
    std::string SongName;
    std::string Artist;

    int MaxCombo() const { return maxCombo_; }
    void SetMaxCombo(int v) { maxCombo_ = v; }
    int Stars() const { return stars_; }
    void SetStars(int v) { stars_ = v; }
    int CollectedGems() const { return collectedGems_; }
    void SetCollectedGems(int v) { collectedGems_ = v; }
    int Score() const { return score_; }
    void SetScore(int v) { score_ = v; }

    void Awake() override;
    void OnEnable() override;

private:
    int maxCombo_ = 0, stars_ = 0, collectedGems_ = 0, score_ = 0;
    // Keeps a later enable from overwriting the running numbers with the stored ones.
    bool enabledOnce_ = false;
};
