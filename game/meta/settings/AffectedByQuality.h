#pragma once
// Removes or hides its object, once when it starts, if the graphics quality is below the one it
// appears from. A later change of quality does not bring it back until its scene loads again.
#include <span>
#include <string_view>
#include <utility>

#include "core/Quality.h"
#include "engine/core/World.h"

class AffectedByQuality : public engine::Component {
    ENGINE_COMPONENT(AffectedByQuality)
public:
    enum class AffectionType : int { DestroySelf = 0, DeactivateSelf = 1 };

    Ravlune::Utils::Quality AppearFromThisQuality = Ravlune::Utils::Quality::Low;
    AffectionType Affection = AffectionType::DestroySelf;

    static void DeclareFields(engine::FieldList<AffectedByQuality>& f);
    void Start() override;
};

template <>
struct engine::EnumNames<AffectedByQuality::AffectionType> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
