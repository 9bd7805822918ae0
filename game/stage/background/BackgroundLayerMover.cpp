/*
 * Places a layer each frame at its starting point plus a fraction of the camera's position, and
 * swaps its picture on request. SpriteTransitionToIndex picks the picture and starts CrossFade,
 * which fades the buffer sprite in over the main one and then hands the picture to main.
 * fadeCount_ identifies the newest fade, so an older one stops after its next wait.
 */
#include "stage/background/BackgroundLayerMover.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

ENGINE_REGISTER_COMPONENT(BackgroundLayerMover)

void BackgroundLayerMover::DeclareFields(engine::FieldList<BackgroundLayerMover>& f) {
    f.Add("speed", &BackgroundLayerMover::speed)
        .Add("Appearance", &BackgroundLayerMover::Appearance)
        .Add("Curve", &BackgroundLayerMover::Curve);
}

void BackgroundLayerMover::Awake() {
    engine::SceneManager::SubscribeSceneLoaded(
        engine::Ref<engine::Component>(this),
        [this](engine::Scene, engine::LoadSceneMode) { mainCam = engine::Camera::main(); });
}

void BackgroundLayerMover::Start() {
    origin = transform().position().xy();
    mainCam = engine::Camera::main();
}

void BackgroundLayerMover::Update() {
    auto* cam = mainCam.Get();
    if (!cam) return;
    engine::Vec3 c = cam->transform().position();
    float w = static_cast<float>(engine::Platform::ScreenWidth()),
          h = static_cast<float>(engine::Platform::ScreenHeight());
    float aspect = h > 0 ? w / h : 1.0f;
    // With speed 0.1, a camera at x = 20 shifts the layer by 2. At y = 20 on a 1920 x 1080 screen
    // the shift is 20 x 0.1 x 0.5 / 1.78, about 0.56.
    transform().SetPosition(
        {c.x * speed + origin.x, c.y * speed * 0.5f / aspect + origin.y, transform().position().z});
}

void BackgroundLayerMover::SpriteTransitionToIndex(int index) {
    if (Appearance.empty()) return;
    int n = static_cast<int>(Appearance.size());
    // With 3 pictures, 4 becomes 1 and -1 becomes 2; n is added because the C++ remainder keeps
    // the sign of the index.
    int i = ((index % n) + n) % n;  // a negative index wraps too
    StartCoroutine(CrossFade(kDuration, Appearance[static_cast<std::size_t>(i)]));
}

engine::Routine BackgroundLayerMover::CrossFade(float duration, std::string picture) {
    // A newer cross-fade takes over the buffer; this one then stops, or its ending would hand the
    // main renderer a buffer the newer one is still filling (or has already cleared).
    const int id = ++fadeCount_;
    isTransitioning = true;
    engine::log::Warning("Sprite Transition");
    main = GetComponent<engine::SpriteRenderer>();
    auto sprites = GetComponentsInChildren<engine::SpriteRenderer>(true);
    // Without a second sprite there is no buffer: main fades out, then receives the picture
    // directly.
    buffer = sprites.size() > 1 ? sprites[1] : nullptr;
    if (auto* b = buffer.Get()) {
        b->sprite.clear();
        b->color = {1, 1, 1, 0};
        b->sprite = picture;
    }
    float elapsed = 0;
    for (;;) {
        elapsed += engine::Time::FixedDeltaTime();
        float k = Curve.Evaluate(engine::math::Clamp01(elapsed / duration));
        if (auto* b = buffer.Get()) b->color = engine::Color::Lerp(b->color, {1, 1, 1, 1}, k);
        if (auto* m = main.Get()) m->color = engine::Color::Lerp(m->color, {1, 1, 1, 0}, k);
        if (elapsed > duration) break;
        co_await engine::WaitForFixedUpdate();
        if (id != fadeCount_) co_return;
    }
    auto* m = main.Get();
    auto* b = buffer.Get();
    if (m) {
        // Main takes the picture at full opacity in the same step that clears the buffer, so no
        // empty frame shows between them.
        m->sprite = b ? b->sprite : picture;
        m->color = {1, 1, 1, 1};
    }
    if (b) b->sprite.clear();
    isTransitioning = false;
}
