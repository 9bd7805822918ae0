/*
 * Start writes the quality's name, in capitals, into the label on the same object, and does
 * nothing without a label or a game state.
 */
#include "meta/settings/GraphicsDetectingResult.h"

#include <cctype>
#include <string>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/UI.h"

ENGINE_REGISTER_COMPONENT(GraphicsDetectingResult)

void GraphicsDetectingResult::Start() {
    auto* label = GetComponent<engine::UIText>();
    const GameState* state = GameContext::State();
    if (!label || !state) return;
    std::string name(Ravlune::Utils::QualityName(state->Quality));
    // toupper is undefined for negative values, hence the unsigned char cast.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    label->text = name;
}
