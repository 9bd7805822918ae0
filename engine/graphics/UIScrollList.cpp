/*
 * Arranges the active children of a content rectangle in rows and columns and scrolls them by
 * dragging. Layout measures the total height, which MaxScroll compares with the visible height to
 * limit the scroll position. Update follows the pointer and runs Layout only while dragging, so
 * other changes to the children or the position need a Layout call to show.
 */
#include <algorithm>

#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "engine/input/Input.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UIScrollList)

void UIScrollList::DeclareFields(FieldList<UIScrollList>& f) {
    f.Add("content", &UIScrollList::content)
        .Add("columns", &UIScrollList::columns)
        .Add("spacing", &UIScrollList::spacing)
        .Add("paddingTop", &UIScrollList::paddingTop)
        .Add("paddingBottom", &UIScrollList::paddingBottom)
        .Add("dragThreshold", &UIScrollList::dragThreshold)
        .Add("scrollPosition", &UIScrollList::scrollPosition);
}

namespace {
float ScaleOf(const UIRect* rect) {
    Canvas* cv = rect ? rect->canvas() : nullptr;
    return cv ? cv->ScaleFactor() : 1.0f;
}
}  // namespace

// Converts the view to canvas units, the unit of contentHeight_: 1200 pixels at scale 2 are 600
// units, so content of 1500 can scroll by 900. Content that fits gives 0.
float UIScrollList::MaxScroll() const {
    auto* view = GetComponent<UIRect>();
    if (!view) return 0;
    float scale = ScaleOf(view);
    float viewHeight = scale > 0 ? view->PixelRect().h / scale : 0;
    return std::max(0.0f, contentHeight_ - viewHeight);
}

void UIScrollList::ScrollTo(float position) { scrollPosition = std::clamp(position, 0.0f, MaxScroll()); }

void UIScrollList::Layout() {
    UIRect* box = content.Get();
    if (!box) return;
    box->anchorMin = {0, 0};
    box->anchorMax = {1, 1};
    box->pivot = {0.5f, 0.5f};
    box->sizeDelta = {0, 0};
    // At least one column, since the count is a divisor below.
    int cols = std::max(1, columns);
    float y = paddingTop, rowHeight = 0;
    int col = 0;
    GameObject* owner = box->gameObject();
    for (int i = 0; i < owner->transform.childCount(); ++i) {
        Transform* t = owner->transform.GetChild(i);
        GameObject* go = t ? t->gameObject() : nullptr;
        // Hidden or dying children take no cell, so the following ones move up.
        if (!go || !go->activeSelf() || go->IsBeingDestroyed()) continue;
        auto* rect = go->GetComponent<UIRect>();
        if (!rect) continue;
        float c0 = static_cast<float>(col) / cols, c1 = static_cast<float>(col + 1) / cols;
        rect->anchorMin = {c0, 1};
        rect->anchorMax = {c1, 1};
        rect->pivot = {0.5f, 1};
        // With 3 columns and spacing 12, each cell is 8 narrower than a third and the cells shift
        // by -4, 0 and 4, leaving gaps of 12. A single column keeps its own width and x.
        if (cols > 1) {
            // Equal columns with `spacing` between them and none at the outer edges.
            rect->sizeDelta.x = -spacing * static_cast<float>(cols - 1) / cols;
            rect->anchoredPosition.x = spacing * static_cast<float>(2 * col - cols + 1) / (2.0f * cols);
        }
        rect->anchoredPosition.y = -y;
        // Top and bottom anchors coincide, so sizeDelta.y is the child's height; the tallest sets
        // the row.
        rowHeight = std::max(rowHeight, rect->sizeDelta.y);
        if (++col == cols) {
            y += rowHeight + spacing;
            rowHeight = 0;
            col = 0;
        }
    }
    if (col > 0) y += rowHeight + spacing;
    if (y > paddingTop) y -= spacing;  // no gap after the last row
    contentHeight_ = y + paddingBottom;
    // Must follow the contentHeight_ update that MaxScroll reads; shrunken content then pulls the
    // position back into range.
    scrollPosition = std::clamp(scrollPosition, 0.0f, MaxScroll());
    box->anchoredPosition = {0, scrollPosition};
}

void UIScrollList::Update() {
    auto* view = GetComponent<UIRect>();
    if (!view) return;
    // The pointer is the mouse, or the first touch; pixel positions with the origin at the top.
    bool down = Input::GetMouseButtonDown(0), held = Input::GetMouseButton(0),
         up = Input::GetMouseButtonUp(0);
    Vec2 pos = Input::mousePosition();
    if (!down && !held && !up && Input::touchCount() > 0) {
        Touch t = Input::GetTouch(0);
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        held = !up;
        pos = t.position;
    }
    // Flipped to match PixelRect, where y grows downwards.
    Vec2 pixel{pos.x, static_cast<float>(Platform::ScreenHeight()) - pos.y};
    if (down && view->Interactable() && view->PixelRect().Contains(pixel)) {
        tracking_ = true;
        dragging_ = false;
        pressY_ = pixel.y;
        pressScroll_ = scrollPosition;
    }
    if (!tracking_) return;
    // Measured from the press point, so rounding never accumulates. Dragging up 200 pixels at
    // scale 2 scrolls 100 units further.
    float moved = pixel.y - pressY_;
    if (!dragging_ && std::abs(moved) > dragThreshold) {
        dragging_ = true;
        // The press began a drag, not a tap: no entry under it may click on release.
        for (UIButton* b : World::FindObjectsOfType<UIButton>()) b->SetPressed(false);
    }
    if (dragging_) {
        float scale = ScaleOf(view);
        ScrollTo(pressScroll_ - moved / (scale > 0 ? scale : 1));
        Layout();
    }
    // Cleared last, so movement in the release frame still counts.
    if (up || !held) tracking_ = dragging_ = false;
}

}  // namespace engine
