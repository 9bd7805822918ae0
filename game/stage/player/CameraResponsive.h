#pragma once
// Camera set-up of a stage: a view exactly 5.8 units wide (15 units tall on a 3:4 tablet), the
// camera at (0, 0, -10), and the camera heights at which the view stays inside the field.
#include "engine/core/Component.h"

class CameraResponsive : public engine::Component {
    ENGINE_COMPONENT(CameraResponsive)
public:
    static constexpr float kFieldHalfHeight = 6.5f;

    float MaxWidth = 5.8f;
    float MaxHeight = 15;
    static inline float TopVerticalDelta = 0;
    static inline float BottomVerticalDelta = 0;

    static void DeclareFields(engine::FieldList<CameraResponsive>& f);
    void Awake() override;
    // The orthographic half-height for a screen (the tablet rule at a 3:4 ratio).
    static float HalfHeightFor(int width, int height, float maxWidth = 5.8f, float maxHeight = 15);
};
