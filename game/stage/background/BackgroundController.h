#pragma once
// Recolours the stage by palettes with a one-second eased transition. A primitive background
// tints its gradient (the material's "_Color" is the gradient's top, "_Color1" its bottom) and its
// front, back and fog layers with everything under them; an art background tints its first two
// sprites and has its layer movers cross-fade their pictures.
#include <vector>

#include "engine/graphics/Renderer.h"
#include "stage/anim/AnimationCurve.h"
#include "stage/background/Palette.h"

enum class BackgroundType { Primitive = 0, Art = 1 };

template <>
struct engine::EnumNames<BackgroundType> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

class BackgroundController : public engine::Component {
    ENGINE_COMPONENT(BackgroundController)
public:
    static constexpr float kDuration = 1.0f;

    BackgroundType backgroundType =
        BackgroundType::Primitive;  // "Type" in scenes (Type() names the component type)
    engine::Ref<engine::GradientBackground> BackgroundMat;
    std::vector<Ravlune::Utils::Palette> ColorPalette;
    AnimationCurve Curve = AnimationCurve::EaseInOut();
    engine::Ref<engine::Renderer> FrontLayer, BackLayer, Fog;
    std::vector<engine::Ref<engine::Renderer>> frontChildren, backChildren, fogChildren;
    int currIndex = 0;

    static void DeclareFields(engine::FieldList<BackgroundController>& f);
    void Awake() override;
    void Start() override;

    void ChangePalette(int palIndex);
    void ChangePalette(const Ravlune::Utils::Palette& palette);
    // A random palette other than the last random one; nothing with fewer than two.
    void ChangePalette();

private:
    engine::Routine Transition(Ravlune::Utils::Palette target);
    engine::Routine ArtTransition(Ravlune::Utils::Palette target);
};
