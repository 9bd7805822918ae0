#pragma once
// The game as a player reaches its results screen: the shipped resources, a save file left by an
// earlier run, the real start-up to the menu (or, on a first start, into the tutorial), a song of
// the database opened as its song item would, and a run ended with chosen numbers.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "meta/profile/Profile.h"
#include "meta/profile/ProfileStorage.h"

class GameOverView;
class GameplayController;
class GameplayModel;

namespace results_test {

inline constexpr const char* kSong = "sg01-firstlight";

struct Start {
    bool firstStart = false;                       // no save file: the tutorial comes first
    std::function<void(::Profile&)> profile = {};  // the save file an earlier run left
    std::string dataDir = {};                      // empty: a fresh folder
    bool keepSaveFile = false;                     // start with whatever `dataDir` holds
    float adFillRate = 1;                          // 0: no ad is ever filled
};

struct RunEnd {
    float progress = 0;  // percent of the song
    int gems = 0;
    int lives = 0;  // 0: a death
    int score = 0;
    bool finished = false;  // the song was played to its end (the HUD opens the results itself)
};

class ResultsWorld {
public:
    explicit ResultsWorld(const Start& start = {});
    ~ResultsWorld();

    engine::testkit::Harness& h() { return *harness_; }
    const std::string& DataDir() const { return harness_->DataDir(); }

    // Steps frames until `pred` holds or `seconds` of wall-clock time have passed.
    bool StepUntil(const std::function<bool()>& pred, double seconds = 60);
    // Steps `seconds` of game time.
    void StepSeconds(double seconds);

    // Start-up until the menu (returning player) or the tutorial's run (first start) is up.
    void Boot();
    // Start-up until the menu or a run is up; the scene reached.
    std::string BootToFirstScreen();
    // The song item's way into the song's run (returning player).
    void PlaySong(const std::string& id = kSong);
    // Ends the run on the screen with these numbers and waits for the results screen.
    GameOverView& EndRun(const RunEnd& end);
    // Steps until the results screen has run its whole sequence.
    void UntilSequenceDone();

    static GameplayController* Controller();
    static GameplayModel* Model();
    static GameOverView* Results();
    static std::string ActiveScene();
    // Taps a shown button of the screen where the player sees it (it must be the topmost there).
    void Tap(engine::GameObject* button);

    // The parameters of the latest analytics event of that name, as text ("" for none), and how
    // many such events were sent.
    std::map<std::string, std::string> LastEvent(const std::string& name) const;
    int EventCount(const std::string& name) const;

    // The profile as the save file on disk holds it now.
    ProfileStorage SavedProfile() const;

private:
    std::unique_ptr<engine::testkit::Harness> harness_;
    bool firstStart_ = false;
};

// Writes a save file into `dataDir` as an earlier run would have left it (a returning player).
void WriteProfile(const std::string& dataDir, const std::function<void(::Profile&)>& edit);

}  // namespace results_test
