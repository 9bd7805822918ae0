/*
 * Rebuilds the status text each frame from the run's tally, leaving the old text in place when
 * there is no tally.
 */
#include "stage/rehearsal/StageReadout.h"

#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "stage/Stage.h"

ENGINE_REGISTER_COMPONENT(StageReadout)

void StageReadout::Update() {
    auto* text = GetComponent<engine::UIText>();
    RunEvents* run = Stage::Run();
    const std::optional<RunTally> tally = run ? run->Tally() : std::nullopt;
    // A tally exists only if `run` does, so `run` needs no further null test below.
    if (!text || !tally) return;
    std::string hearts;
    // Three lives give three filled and two hollow marks; more than five still show five.
    for (int i = 0; i < 5; ++i) hearts += i < tally->lives ? "\u25CF" : "\u25CB";
    std::string state = run->IsRunOver() ? "   game over" : (!run->HasRunStarted() ? "   drag to start" : "");
    text->text =
        hearts + "   " + std::to_string(tally->score) + "   \u25C6 " + std::to_string(tally->gems) + state;
}
