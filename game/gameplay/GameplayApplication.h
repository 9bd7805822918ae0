#pragma once
#include "frame/AMVC.h"

class GameplayModel;
class GameplayView;
class GameplayController;

// The application of a gameplay scene ("InGame", "CustomLevel").
class GameplayApplication
    : public Ravlune::AMVC::Application<GameplayModel, GameplayView, GameplayController> {
    ENGINE_COMPONENT(GameplayApplication)
public:
    static void DeclareFields(engine::FieldList<GameplayApplication>& f);
};
