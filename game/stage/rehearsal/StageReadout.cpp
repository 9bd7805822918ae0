#include "stage/rehearsal/StageReadout.h"

#include <string>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayModel.h"

ENGINE_REGISTER_COMPONENT(StageReadout)

void StageReadout::Update() {
    auto* text = GetComponent<engine::UIText>();
    auto* a = app();
    auto* model = a ? a->model.Get() : nullptr;
    if (!text || !model) return;
    std::string hearts;
    for (int i = 0; i < 5; ++i) hearts += i < model->Life ? "\u25CF" : "\u25CB";
    auto* c = a->controller.Get();
    std::string state =
        c && c->IsGameOver ? "   game over" : (c && !c->IsGameStarted ? "   drag to start" : "");
    text->text = hearts + "   " + std::to_string(model->Score()) + "   \u25C6 " +
                 std::to_string(model->CollectedGems()) + state;
}
