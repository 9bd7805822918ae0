#pragma once
// The persistent root's keeper of the game state: its fields come from the Boot scene, it loads
// and stores the settings, and it hands the state to every room through GameContext.
#include <string>

#include "core/GameContext.h"
#include "core/GameState.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

class GameManager : public engine::Component, public Ravlune::GameState {
    ENGINE_COMPONENT(GameManager)
public:
    static void DeclareFields(engine::FieldList<GameManager>& f);

    void OnEnable() override;
    void OnDestroy() override;
    void LoadSetting();
    void SaveSetting();
    void SetQuality(Ravlune::Utils::Quality quality);
    // The scene to go back to and the song playing, kept before a new song loads.
    void BackupData();
    void RecoverData();
    void OnSceneLoaded(engine::Scene scene);

    static std::string MenuSceneFor(int width, int height) { return Ravlune::MenuSceneFor(width, height); }

private:
    bool subscribed_ = false;
};
