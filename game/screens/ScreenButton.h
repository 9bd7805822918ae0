#pragma once
// A button of the simple screens (menu, revive offer, game over) until their full screens exist:
// it plays the menu song's level, takes or declines the revive, replays, or returns to the menu.
#include <span>
#include <string_view>
#include <utility>

#include "engine/core/World.h"

class ScreenButton : public engine::Component {
    ENGINE_COMPONENT(ScreenButton)
public:
    enum class Action { PlaySong, Revive, DeclineRevive, Replay, BackToMenu };
    Action action = Action::BackToMenu;
    static void DeclareFields(engine::FieldList<ScreenButton>& f) { f.Add("action", &ScreenButton::action); }
    void Awake() override;
    void Run();
};

template <>
struct engine::EnumNames<ScreenButton::Action> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
