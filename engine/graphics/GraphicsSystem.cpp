#include "engine/graphics/GraphicsSystem.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/UI.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

std::vector<Canvas*> SortedCanvases() {
    std::vector<Canvas*> canvases;
    for (Canvas* c : World::FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

RectF Pressed(RectF r, UIButton* b) {
    if (!b || !b->IsPressed()) return r;
    float s = b->pressedScale;
    return {r.x + r.w * (1 - s) / 2, r.y + r.h * (1 - s) / 2, r.w * s, r.h * s};
}

}  // namespace

GraphicsSystem& GraphicsSystem::Install() {
    // Naming each type keeps its object file, and so its registration, in every link.
    for (const TypeInfo* t :
         {&Camera::StaticType(), &ShapeRenderer::StaticType(), &SpriteRenderer::StaticType(),
          &LineRenderer::StaticType(), &TextMesh::StaticType(), &GradientBackground::StaticType(),
          &Canvas::StaticType(), &CanvasGroup::StaticType(), &UIRect::StaticType(), &UIImage::StaticType(),
          &UIText::StaticType(), &UIButton::StaticType()})
        TypeRegistry::Register(t);
    GraphicsSystem& system = Context::Part<GraphicsSystem>();
    Engine::AddSystem(&system);
    return system;
}

void GraphicsSystem::Draw(Painter& painter) {
    Camera* cam = Camera::main();
    if (cam && cam->clearBackground)
        painter.Clear(cam->backgroundColor);
    else
        painter.Clear(Color::Black());
    if (cam) {
        std::vector<Renderer*> renderers;
        for (Renderer* r : World::FindObjectsOfType<Renderer>())
            if (r->isActiveAndEnabled()) renderers.push_back(r);
        std::stable_sort(renderers.begin(), renderers.end(),
                         [](Renderer* a, Renderer* b) { return a->sortingOrder < b->sortingOrder; });
        DrawContext ctx{painter, *cam, 1};
        for (Renderer* r : renderers) r->Draw(ctx);
    }
    for (Canvas* cv : SortedCanvases()) {
        World::VisitTree(cv->gameObject(), false, [&](GameObject* go) {
            auto* rect = go->GetComponent<UIRect>();
            if (!rect) return true;
            float alpha = rect->GroupAlpha();
            if (alpha <= 0.001f) return true;
            RectF r = Pressed(rect->PixelRect(), go->GetComponent<UIButton>());
            for (auto& c : go->components())
                if (auto* g = dynamic_cast<UIGraphic*>(c.get()); g && g->isActiveAndEnabled())
                    g->DrawUI(painter, r, alpha);
            return true;
        });
    }
}

UIButton* GraphicsSystem::ButtonAt(Vec2 pixel) const {
    UIButton* hit = nullptr;
    for (Canvas* cv : SortedCanvases()) {
        World::VisitTree(cv->gameObject(), false, [&](GameObject* go) {
            auto* rect = go->GetComponent<UIRect>();
            if (!rect || !rect->PixelRect().Contains(pixel)) return true;
            if (auto* b = go->GetComponent<UIButton>();
                b && b->isActiveAndEnabled() && b->interactable && rect->Interactable())
                hit = b;  // later in draw order is on top
            return true;
        });
    }
    return hit;
}

void GraphicsSystem::AfterInput() {
    // The pointer is the mouse, or the first touch.
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    Vec2 pos = Input::mousePosition();
    if (!down && !up && Input::touchCount() > 0) {
        Touch t = Input::GetTouch(0);
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
        pos = t.position;
    }
    if (!down && !up) return;
    Vec2 pixel{pos.x, static_cast<float>(Platform::ScreenHeight()) - pos.y};
    UIButton* b = ButtonAt(pixel);
    if (down) {
        pointerOverUI_ = b != nullptr;
        for (UIButton* other : World::FindObjectsOfType<UIButton>()) other->SetPressed(false);
        if (b) b->SetPressed(true);
    }
    if (up) {
        if (b && b->IsPressed()) {
            b->SetPressed(false);
            if (b->onClick) {
                auto click = b->onClick;  // the handler may destroy the button
                click();
            }
        }
        for (UIButton* other : World::FindObjectsOfType<UIButton>()) other->SetPressed(false);
    }
}

}  // namespace engine
