/*
 * Draws each frame's world and interface and turns pointer input into button clicks. Drawing and
 * hit testing share SortedCanvases and VisitInterface, so what is drawn last is also what a press
 * reaches first. Draw passes a painter and paints each object visited; ButtonAt passes a point
 * instead and keeps the last match. AfterInput uses ButtonAt to track a press from button down to
 * button up.
 */
#include "engine/graphics/GraphicsSystem.h"

#include <algorithm>
#include <functional>
#include <optional>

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
    // The stable sort keeps canvases of equal sortingOrder in the order found, the same for
    // drawing and for hit testing.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

// Shrinks a pressed button about its centre: with x = 10, w = 100 and a scale of 0.9, it becomes x
// = 15, w = 90.
RectF Pressed(RectF r, UIButton* b) {
    if (!b || !b->IsPressed()) return r;
    float s = b->pressedScale;
    return {r.x + r.w * (1 - s) / 2, r.y + r.h * (1 - s) / 2, r.w * s, r.h * s};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool Overlaps(RectF a, RectF b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

RectF Intersect(RectF a, RectF b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a width or height of zero, not a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Visits the active interface objects below `go` in drawing order. A scrolling list limits its
// subtree to its viewport: the painter's clip is set for it, a point outside it reaches nothing
// below it, and entries of its content wholly outside it are passed over with their children.
void VisitInterface(GameObject* go, std::optional<RectF> clip,
                    const std::function<void(GameObject*, UIRect*)>& visit, Painter* painter,
                    std::optional<Vec2> point = std::nullopt) {
    if (!go || !go->activeSelf()) return;
    UIRect* rect = go->GetComponent<UIRect>();
    // The object is visited before its own clip is set, so a list's own graphics are bound only by
    // the outer clip.
    if (rect) visit(go, rect);
    std::optional<RectF> inner = clip;
    UIRect* listContent = nullptr;
    bool clipped = false;
    if (auto* list = go->GetComponent<UIScrollList>(); list && rect && list->isActiveAndEnabled()) {
        RectF view = rect->PixelRect();
        // A list inside another list shows only where both viewports overlap.
        inner = clip ? Intersect(*clip, view) : view;
        if (point && !inner->Contains(*point)) return;
        listContent = list->content.Get();
        clipped = true;
        if (painter) painter->SetClip(inner);
    }
    Transform& t = go->transform;
    for (int i = 0; i < t.childCount(); ++i) {
        Transform* child = t.GetChild(i);
        if (!child) continue;
        GameObject* c = child->gameObject();
        // The content object is handled here, not by the recursion, so that its children can be
        // tested against the viewport one by one.
        if (listContent && c == listContent->gameObject()) {
            // The entries of the list: only those that show are visited.
            if (!c->activeSelf()) continue;
            visit(c, listContent);
            for (int k = 0; k < c->transform.childCount(); ++k) {
                Transform* e = c->transform.GetChild(k);
                GameObject* entry = e ? e->gameObject() : nullptr;
                auto* er = entry ? entry->GetComponent<UIRect>() : nullptr;
                // An entry without a UIRect has no known extent and is always visited.
                if (!entry || (er && !Overlaps(er->PixelRect(), *inner))) continue;
                VisitInterface(entry, inner, visit, painter, point);
            }
            continue;
        }
        VisitInterface(c, inner, visit, painter, point);
    }
    // Puts the caller's clip back, so siblings drawn after the list are not cut to its viewport.
    if (painter && clipped) painter->SetClip(clip);
}

}  // namespace

GraphicsSystem& GraphicsSystem::Install() {
    // Naming each type keeps its object file, and so its registration, in every link.
    for (const TypeInfo* t :
         {&Camera::StaticType(), &ShapeRenderer::StaticType(), &SpriteRenderer::StaticType(),
          &LineRenderer::StaticType(), &TextMesh::StaticType(), &GradientBackground::StaticType(),
          &Canvas::StaticType(), &CanvasGroup::StaticType(), &UIRect::StaticType(), &UIImage::StaticType(),
          &UIText::StaticType(), &UIButton::StaticType(), &UIToggle::StaticType(),
          &UIScrollList::StaticType()})
        TypeRegistry::Register(t);
    GraphicsSystem& system = Context::Part<GraphicsSystem>();
    Engine::AddSystem(&system);
    return system;
}

// Clears the screen, then draws the world through the main camera, then the canvases on top.
// Without a camera the screen is cleared to black and only the canvases are drawn.
void GraphicsSystem::Draw(Painter& painter) {
    Camera* cam = Camera::main();
    if (cam && cam->clearBackground)
        painter.Clear(cam->backgroundColor);
    else
        painter.Clear(Color::Black());
    if (cam && cam->drawWorld) {
        std::vector<Renderer*> renderers;
        for (Renderer* r : World::FindObjectsOfType<Renderer>())
            if (r->isActiveAndEnabled()) renderers.push_back(r);
        std::stable_sort(renderers.begin(), renderers.end(),
                         [](Renderer* a, Renderer* b) { return a->sortingOrder < b->sortingOrder; });
        DrawContext ctx{painter, *cam, 1};
        for (Renderer* r : renderers) r->Draw(ctx);
    }
    for (Canvas* cv : SortedCanvases())
        VisitInterface(
            cv->gameObject(), std::nullopt,
            [&](GameObject* go, UIRect* rect) {
                float alpha = rect->GroupAlpha();
                // Skips only this object's graphics; its children are still visited and judged by
                // their own group alpha.
                if (alpha <= 0.001f) return;
                // Drawing uses the shrunken rectangle, while ButtonAt tests the full one, so a
                // press near the edge does not slip off the button.
                RectF r = Pressed(rect->PixelRect(), go->GetComponent<UIButton>());
                for (auto& c : go->components())
                    if (auto* g = dynamic_cast<UIGraphic*>(c.get()); g && g->isActiveAndEnabled())
                        g->DrawUI(painter, r, alpha);
            },
            &painter);
    painter.SetClip(std::nullopt);
}

// Expects a pixel counted from the top of the screen, the same space as PixelRect. Returns null if
// no usable button lies there.
UIButton* GraphicsSystem::ButtonAt(Vec2 pixel) const {
    UIButton* hit = nullptr;
    for (Canvas* cv : SortedCanvases())
        VisitInterface(
            cv->gameObject(), std::nullopt,
            [&](GameObject* go, UIRect* rect) {
                if (!rect->PixelRect().Contains(pixel)) return;
                if (auto* b = go->GetComponent<UIButton>();
                    b && b->isActiveAndEnabled() && b->interactable && rect->Interactable())
                    hit = b;  // later in draw order is on top
            },
            nullptr, pixel);
    return hit;
}

void GraphicsSystem::AfterInput() {
    // The pointer is the mouse, or the first touch.
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    Vec2 pos = Input::mousePosition();
    // A touch is looked at only if the mouse button did not change in this frame.
    if (!down && !up && Input::touchCount() > 0) {
        Touch t = Input::GetTouch(0);
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended;
        pos = t.position;
    }
    if (!down && !up) return;
    // Input counts y from the bottom and the interface from the top: on a 600-pixel screen, y =
    // 590 becomes 10.
    Vec2 pixel{pos.x, static_cast<float>(Platform::ScreenHeight()) - pos.y};
    UIButton* b = ButtonAt(pixel);
    if (down) {
        // Changes only on a press, so it keeps its value through the release and until the next
        // press.
        pointerOverUI_ = b != nullptr;
        // Clearing the others first leaves at most one button pressed.
        for (UIButton* other : World::FindObjectsOfType<UIButton>()) other->SetPressed(false);
        if (b) b->SetPressed(true);
    }
    if (up) {
        // A click needs both press and release on the same button, as only the button that was
        // pressed still has its flag set.
        if (b && b->IsPressed()) {
            b->SetPressed(false);
            if (b->onClick) {
                auto click = b->onClick;  // the handler may destroy the button
                click();
            }
        }
        // A release elsewhere cancels the press without a click. The buttons are looked up anew,
        // since the handler may have destroyed some.
        for (UIButton* other : World::FindObjectsOfType<UIButton>()) other->SetPressed(false);
    }
}

}  // namespace engine
