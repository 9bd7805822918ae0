/*
 * Sizes the orthographic camera to the screen on waking and works out how far it may move up or
 * down. The two limits are static, so they hold the values of the last camera to wake and are zero
 * before that.
 */
#include "stage/player/CameraResponsive.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"

ENGINE_REGISTER_COMPONENT(CameraResponsive)

void CameraResponsive::DeclareFields(engine::FieldList<CameraResponsive>& f) {
    f.Add("MaxWidth", &CameraResponsive::MaxWidth).Add("MaxHeight", &CameraResponsive::MaxHeight);
}

float CameraResponsive::HalfHeightFor(int width, int height, float maxWidth, float maxHeight) {
    // Without a usable screen size the default width gives 2.9, and the divisions below are
    // avoided.
    if (width <= 0 || height <= 0) return maxWidth * 0.5f;
    float ratio = static_cast<float>(width) / static_cast<float>(height);
    // A 768 by 1024 screen gives 15 * 0.75 / 2 = 5.625; 1080 by 1920 falls through to about 5.16.
    if (std::fabs(ratio - 0.75f) <= 0.01f) return maxHeight * ratio * 0.5f;
    return maxWidth * static_cast<float>(height) / static_cast<float>(width) * 0.5f;
}

void CameraResponsive::Awake() {
    MaxWidth = 5.8f;
    MaxHeight = 15;
    transform().SetPosition({0, 0, -10});
    const int w = engine::Platform::ScreenWidth(), h = engine::Platform::ScreenHeight();
    auto* cam = GetComponent<engine::Camera>();
    float half = HalfHeightFor(w, h, MaxWidth, MaxHeight);
    if (w > 0 && h > 0 && std::fabs(static_cast<float>(w) / static_cast<float>(h) - 0.75f) <= 0.01f)
        engine::log::Warning("iPAD" + engine::SceneManager::GetActiveScene().name());
    if (cam) cam->orthographicSize = half;
    engine::log::Info(std::to_string(w) + ":" + std::to_string(h));
    // With the camera at height 0 the view spans [-half, half].
    TopVerticalDelta = kFieldHalfHeight - half;
    // A half-height of 5.16 gives limits of 1.34 and -1.34.
    BottomVerticalDelta = -kFieldHalfHeight + half;
    engine::log::Info(std::to_string(TopVerticalDelta) + ":" + std::to_string(BottomVerticalDelta));
}
