/*
 * Start compares the game state's quality with the component's threshold a single time and
 * destroys or deactivates the object when the quality is lower.
 */
#include "meta/settings/AffectedByQuality.h"

#include <array>

#include "core/GameContext.h"
#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(AffectedByQuality)

std::span<const std::pair<std::string_view, int>> engine::EnumNames<AffectedByQuality::AffectionType>::Get() {
    // Static, because the returned span points into it; the numbers must match the enum's values.
    static constexpr std::array<std::pair<std::string_view, int>, 2> names{{
        {"DestroySelf", 0},
        {"DeactivateSelf", 1},
    }};
    return names;
}

void AffectedByQuality::DeclareFields(engine::FieldList<AffectedByQuality>& f) {
    f.Add("AppearFromThisQuality", &AffectedByQuality::AppearFromThisQuality)
        .Add("Affection", &AffectedByQuality::Affection);
}

void AffectedByQuality::Start() {
    const GameState* state = GameContext::State();
    if (!state) return;
    // An equal quality keeps the object: only a strictly lower one removes it.
    if (static_cast<int>(state->Quality) >= static_cast<int>(AppearFromThisQuality)) return;
    if (Affection == AffectionType::DestroySelf)
        engine::World::Destroy(gameObject());
    else
        gameObject()->SetActive(false);
}
