#include "stage/effects/CameraShock.h"

#include <algorithm>
#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "meta/settings/FlashLimiter.h"
#include "meta/settings/PlayerComfort.h"
#include "stage/Stage.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(CameraShock)

void CameraShock::Awake() {
    cam = GetComponent<engine::Camera>();
    camShockFlash.clear();
    for (auto* go : engine::World::FindGameObjectsWithTag("CamShockFlash")) camShockFlash.push_back(go);
    if (auto* fog = engine::World::FindWithTag("Fog Layer")) layer = fog->GetComponent<Animator>();
}

void CameraShock::Start() { StartCoroutine(Relax()); }

// The theme (and its fog) lives under the persistent root and may be built after the camera.
Animator* CameraShock::FogLayer() {
    if (!layer)
        if (auto* fog = engine::World::FindWithTag("Fog Layer")) layer = fog->GetComponent<Animator>();
    return layer.Get();
}

engine::Routine CameraShock::Relax() {
    // The camera set-up has fixed the view size by the end of the first frame.
    co_await engine::WaitForEndOfFrame();
    if (auto* c = cam.Get()) orthoSize = c->orthographicSize;
    ready_ = true;
    for (;;) {
        co_await engine::WaitForEndOfFrame();
        auto* c = cam.Get();
        if (!c) co_return;
        float k = std::min(1.0f, engine::Time::DeltaTime() * GameContext::Run().SpeedScale * kRelaxRate);
        c->orthographicSize = c->orthographicSize + (orthoSize - c->orthographicSize) * k;
    }
}

void CameraShock::Shock(float shockLevel) {
    // Reduced flashing: the fog's shock counts against the cap on screen changes, the zoom is
    // smaller and the white side flashes stay off.
    const bool reduce = Ravlune::Comfort::ReduceFlashing();
    if (auto* fog = FogLayer(); fog && Ravlune::Comfort::AllowScreenFlash()) fog->SetTrigger("Shock");
    if (std::fabs(shockLevel - 2.0f) < 0.0001f) return;
    const float zoom = shockLevel * kZoomPerLevel * (reduce ? kReducedZoomShare : 1.0f);
    if (auto* c = cam.Get(); c && ready_) c->orthographicSize = orthoSize - zoom;
    if (reduce) return;
    for (auto& f : camShockFlash)
        if (auto* go = f.Get())
            if (auto* a = go->GetComponent<Animator>()) a->SetTrigger("Shock");
}
