#pragma once
// The game state kept across scenes: settings, the stage to play, the revive checkpoint, the
// message-box slots and the obstacle templates.
#include <functional>
#include <string>
#include <vector>

#include "core/Quality.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "meta/messagebox/MessageBoxTypes.h"

class GameManager : public engine::Component {
    ENGINE_COMPONENT(GameManager)
public:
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
    float TimeStamp = 0;
    bool ModeSwitched = false;
    float SongPosition = 0;
    int BeatControllerIndex = 0;
    int BeatController2Index = 0;
    int Lives = 5;
    bool IsRevived = false;
    int ScoreAchieved = 0;
    MessageBoxInfo MessageBox;
    MessageBoxResult MessageResult = MessageBoxResult::Cancel;
    std::function<void(MessageBoxResult)> OnResultReceived;
    bool TutorialMode = false;
    bool GodMode = false;
    bool ForCreativeTeam = false;
    bool AutoShape = false;

    static void DeclareFields(engine::FieldList<GameManager>& f);

    void OnEnable() override;
    void LoadSetting();
    void SaveSetting();
    void SetQuality(Ravlune::Utils::Quality quality);
    void ResetReviveData();
    void BackupData();
    void RecoverData();
    void BackToMenu();
    void OnMessageResultReceived(MessageBoxResult result);
    void OnSceneLoaded(engine::Scene scene);

    // The menu scene for a screen of this size: "Menu IPad" at a 3:4 ratio, else "Menu".
    static std::string MenuSceneFor(int width, int height);

private:
    bool subscribed_ = false;
};
