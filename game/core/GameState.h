#pragma once
// The game state kept across scenes: settings, the stage to play, the revive checkpoint, the
// message-box slots and the obstacle templates. The persistent root's GameManager holds it (its
// fields come from the Boot scene); every room reads it through GameContext::State().
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MessageBoxTypes.h"
#include "core/Quality.h"
#include "engine/core/Prefab.h"

namespace Ravlune {

struct GameState {
    engine::Prefab SafeLine;
    std::vector<engine::Prefab> Blocks;
    engine::Prefab Splitter;
    std::vector<engine::Prefab> Obstacles;
    engine::Prefab Burst;
    bool SoundOn = true;
    bool VibrationOn = true;
    Ravlune::Utils::Quality Quality = Ravlune::Utils::Quality::High;
    std::string LastTargetSceneName;
    std::string TargetSceneName;
    std::string CustomSongSceneName = "CustomLevel";
    bool CustomLevel = false;
    // Revive checkpoints: each scheduler keeps its own time, written with its own index, so a
    // revive never starts one scheduler at the other's later time with its notes in between due.
    float TimeStamp = 0;            // the main scheduler's: the last safe line crossed
    float BeatController2Time = 0;  // the second scheduler's: its last release
    bool ModeSwitched = false;
    float SongPosition = 0;
    int BeatControllerIndex = 0;
    int BeatController2Index = 0;
    int Lives = 5;
    bool IsRevived = false;
    int ScoreAchieved = 0;
    int GemsAchieved = 0;  // gems picked up before the death a revive continues from
    MessageBoxInfo MessageBox;
    MessageBoxResult MessageResult = MessageBoxResult::Cancel;
    std::function<void(MessageBoxResult)> OnResultReceived;
    bool TutorialMode = false;
    bool GodMode = false;
    bool ForCreativeTeam = false;
    bool AutoShape = false;

    void ResetReviveData();
    // Where a revived run picks up, music and both clocks: the later of the two checkpoints. Each
    // scheduler passes over the notes of its own that were due before it.
    float ResumeTime() const { return TimeStamp > BeatController2Time ? TimeStamp : BeatController2Time; }
    // The scene to go back to, kept before a new song loads (the song itself is the catalogue's).
    void BackupData() { LastTargetSceneName = TargetSceneName; }
    void RecoverData() { TargetSceneName = LastTargetSceneName; }
    // Back to the menu that fits the screen, with the run's speed back to normal.
    void BackToMenu();
    void OnMessageResultReceived(MessageBoxResult result);

    virtual ~GameState() = default;
};

// What one run leaves for the rooms around it, and what the screens before it leave for the run.
// Lives for the whole process (not on a component), so single-room tests and tools see it too;
// GameContext::Reset() starts it afresh.
struct RunState {
    // The song's speed: 1 for a normal run; 1.25 and up by 0.15 (at most 2.6) in endless mode.
    float SpeedScale = 1;
    std::chrono::system_clock::time_point StartTime{};
    std::chrono::system_clock::time_point FinishTime{};
    // When the loading screen began (for the response time reported at the first frame of a run).
    std::chrono::system_clock::time_point LoadingBeginTime = std::chrono::system_clock::now();
    // The file path of the player's own song being played.
    std::string CustomSongPath;
};

// The menu scene for a screen of this size: "Menu IPad" at a 3:4 ratio, else "Menu".
std::string MenuSceneFor(int width, int height);
// Whether a scene is one of the two menu scenes ("Menu" or "Menu IPad").
bool IsMenuScene(std::string_view name);

}  // namespace Ravlune
