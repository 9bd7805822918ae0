/*
 * Registers the gameplay application with the engine and hands its field list to
 * DeclareApplicationFields.
 */
#include "gameplay/GameplayApplication.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"
#include "gameplay/GameplayView.h"

ENGINE_REGISTER_COMPONENT(GameplayApplication)

void GameplayApplication::DeclareFields(engine::FieldList<GameplayApplication>& f) {
    DeclareApplicationFields(f);
}
