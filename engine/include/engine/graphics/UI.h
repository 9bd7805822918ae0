#pragma once
// Screen-space interface: a Canvas scales a reference resolution to the screen; every UIRect
// below it is placed by anchors (fractions of its parent's rectangle), a pivot, a position and a
// size in reference units. Graphics (text, images) draw into their rectangles; buttons take taps.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Painter.h"

namespace engine {

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;  // 0: scale by width, 1: by height
    int sortingOrder = 0;             // canvases draw over the world, lowest order first
    static void DeclareFields(FieldList<Canvas>& f);
    float ScaleFactor() const;  // pixels per reference unit
};

// Fades and blocks a subtree of the interface.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    static void DeclareFields(FieldList<CanvasGroup>& f);
};

class UIRect : public Component {
    ENGINE_COMPONENT(UIRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // reference units, y up
    Vec2 sizeDelta{100, 100};     // reference units, added to the anchors' span
    static void DeclareFields(FieldList<UIRect>& f);
    // The rectangle in pixels, top-left origin (as the painter draws).
    RectF PixelRect() const;
    // Effective alpha and interactivity through the canvas groups above.
    float GroupAlpha() const;
    bool Interactable() const;
    Canvas* canvas() const;
};

class UIGraphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    virtual void DrawUI(Painter& painter, RectF rect, float alpha) = 0;
    static void DeclareFields(FieldList<UIGraphic>& f);
};

enum class ImageFill { None, Horizontal, Vertical, Radial360 };

class UIImage : public UIGraphic {
    ENGINE_COMPONENT(UIImage)
public:
    float cornerRadius = 0;  // reference units
    std::string sprite;      // optional picture from the resources
    ImageFill fillMethod = ImageFill::None;
    float fillAmount = 1;
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    bool verticalGradient = false;  // from color (top) to gradientBottom
    Color gradientBottom{0, 0, 0, 1};
    void DrawUI(Painter& painter, RectF rect, float alpha) override;
    static void DeclareFields(FieldList<UIImage>& f);

private:
    TextureId texture_ = 0;
    std::string loaded_;
};

class UIText : public UIGraphic {
    ENGINE_COMPONENT(UIText)
public:
    std::string text;
    float fontSize = 48;  // reference units
    TextAlign alignment = TextAlign::Center;
    bool verticalCenter = true;
    bool wrap = false;  // break lines at spaces to fit the rectangle's width
    void DrawUI(Painter& painter, RectF rect, float alpha) override;
    static void DeclareFields(FieldList<UIText>& f);
};

// A tap target. onClick is set by code; `interactable` and canvas groups can switch it off.
class UIButton : public Component {
    ENGINE_COMPONENT(UIButton)
public:
    bool interactable = true;
    std::function<void()> onClick;
    float pressedScale = 0.94f;
    static void DeclareFields(FieldList<UIButton>& f);
    bool IsPressed() const { return pressed_; }
    void SetPressed(bool p) { pressed_ = p; }

private:
    bool pressed_ = false;
};

// A two-state switch: a button whose click flips `isOn`. `graphic` (the check mark) is shown
// while it is on; onValueChanged is set by code and hears every change made by a click or SetIsOn.
class UIToggle : public Component {
    ENGINE_COMPONENT(UIToggle)
public:
    bool isOn = false;
    Ref<GameObject> graphic;  // optional
    std::function<void(bool)> onValueChanged;
    static void DeclareFields(FieldList<UIToggle>& f);
    void Awake() override;
    void SetIsOn(bool value);               // tells onValueChanged when the value changes
    void SetIsOnWithoutNotify(bool value);  // only shows it

private:
    void Show();
};

// A scrolling vertical list on a viewport rectangle: the active children of `content` are stacked
// from the top in `columns` columns, each as tall as its own sizeDelta.y, and the list is dragged
// up and down by the pointer. Drawing and taps are limited to the viewport, and entries wholly
// outside it are not drawn. A drag longer than `dragThreshold` pixels cancels the press it began
// with, so scrolling never clicks an entry.
class UIScrollList : public Component {
    ENGINE_COMPONENT(UIScrollList)
public:
    Ref<UIRect> content;
    int columns = 1;
    float spacing = 0;         // reference units between entries (and between columns)
    float paddingTop = 0;      // reference units above the first row
    float paddingBottom = 0;   // and below the last one
    float dragThreshold = 12;  // pixels
    float scrollPosition = 0;  // reference units scrolled down from the top
    static void DeclareFields(FieldList<UIScrollList>& f);

    void Update() override;
    void LateUpdate() override { Layout(); }

    // Places the entries now (it also runs each frame after the updates).
    void Layout();
    // Reference units: the height of all rows with the padding, and how far the list can scroll.
    float ContentHeight() const { return contentHeight_; }
    float MaxScroll() const;
    void ScrollTo(float position);  // clamped to [0, MaxScroll]
    bool IsDragging() const { return dragging_; }

private:
    float contentHeight_ = 0;
    bool tracking_ = false, dragging_ = false;
    float pressY_ = 0, pressScroll_ = 0;
};

template <>
struct EnumNames<ImageFill> {
    static std::span<const std::pair<std::string_view, int>> Get();
};

}  // namespace engine
