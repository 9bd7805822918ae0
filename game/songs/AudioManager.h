#pragma once
// The run-time song catalogue; its start-up routine is the game's boot sequence.
#include <string>

#include "engine/core/World.h"

class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)
public:
    std::string CurrentSongNameOnCloud;
    std::string LastSongNameOnCloud;
    int CurrentSong = 0;
    int LastSong = 0;

    void Start() override;

private:
    engine::Routine StartupRoutine();
    engine::Routine ReadyRoutine();
    void OnLoaded();
};
