/*
 * Places nested UI rectangles on the screen and draws images and text into them. A rectangle is
 * computed on request by walking up through its parents, with no cached result, so a changed
 * anchor or screen size shows at the next call. Lengths set in canvas units are multiplied by the
 * canvas scale factor, while anchors are fractions of the parent's pixel rectangle. Opacity and
 * interactability are gathered from the groups above an element, and the draw methods receive the
 * finished rectangle and alpha as arguments.
 */
#include "engine/graphics/UI.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
// The names of TextAlign: without them in sight the text field would read through the empty
// default list, and an optimised build refuses "Left" and "Right" in scene files.
#include "engine/graphics/Renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas)
ENGINE_REGISTER_COMPONENT(CanvasGroup)
ENGINE_REGISTER_COMPONENT(UIRect)
ENGINE_REGISTER_COMPONENT(UIImage)
ENGINE_REGISTER_COMPONENT(UIText)
ENGINE_REGISTER_COMPONENT(UIButton)

namespace {
// The integers stand for ImageFill values and must change together with that enum.
constexpr std::array<std::pair<std::string_view, int>, 4> kFillNames = {
    {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}}};
}
std::span<const std::pair<std::string_view, int>> EnumNames<ImageFill>::Get() { return kFillNames; }

void Canvas::DeclareFields(FieldList<Canvas>& f) {
    f.Add("referenceResolution", &Canvas::referenceResolution)
        .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Add("sortingOrder", &Canvas::sortingOrder);
}

// Blends the width and height ratios as logarithms, so opposite changes cancel: a screen twice as
// wide and half as high as the reference gives 1 and -1, and a match of 0.5 yields 2^0 = 1. Ratios
// 2 and 1 at 0.5 give about 1.41.
float Canvas::ScaleFactor() const {
    float w = static_cast<float>(Platform::ScreenWidth()), h = static_cast<float>(Platform::ScreenHeight());
    // A zero size would divide by zero or have no finite logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(math::Lerp(lw, lh, math::Clamp01(matchWidthOrHeight)));
}

void CanvasGroup::DeclareFields(FieldList<CanvasGroup>& f) {
    f.Add("alpha", &CanvasGroup::alpha)
        .Add("interactable", &CanvasGroup::interactable)
        .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void UIRect::DeclareFields(FieldList<UIRect>& f) {
    f.Add("anchorMin", &UIRect::anchorMin)
        .Add("anchorMax", &UIRect::anchorMax)
        .Add("pivot", &UIRect::pivot)
        .Add("anchoredPosition", &UIRect::anchoredPosition)
        .Add("sizeDelta", &UIRect::sizeDelta);
}

Canvas* UIRect::canvas() const { return GetComponentInParent<Canvas>(); }

// Recursive: the parent's rectangle is resolved first. In an 800x600 parent at scale 1, with
// anchors and pivot at 0.5, sizeDelta 200x100 and anchoredPosition (0, 50), the reference point is
// (400, 250) and the result is x 300, y 200, 200 wide and 100 high.
RectF UIRect::PixelRect() const {
    Canvas* cv = canvas();
    float scale = cv ? cv->ScaleFactor() : 1.0f;
    RectF parentRect{0, 0, static_cast<float>(Platform::ScreenWidth()),
                     static_cast<float>(Platform::ScreenHeight())};
    // Only the direct parent counts. If it has no UIRect, or this object carries its own Canvas,
    // the whole screen serves as the parent.
    if (Transform* p = transform().parent())
        if (auto* pr = p->gameObject()->GetComponent<UIRect>(); pr && !gameObject()->GetComponent<Canvas>())
            parentRect = pr->PixelRect();
    // These values are already pixels, which is why only sizeDelta and anchoredPosition are
    // multiplied by `scale` below.
    float ax0 = parentRect.x + anchorMin.x * parentRect.w, ax1 = parentRect.x + anchorMax.x * parentRect.w;
    float bottom = parentRect.y + parentRect.h;
    float ay0 = bottom - anchorMin.y * parentRect.h, ay1 = bottom - anchorMax.y * parentRect.h;  // y down
    Vec3 s = transform().localScale;
    // sizeDelta adds to the span between the anchors: with equal anchors it is the full size, with
    // stretched anchors a margin, and 0 fills the span exactly.
    float w = ((ax1 - ax0) + sizeDelta.x * scale) * s.x;
    float h = ((ay0 - ay1) + sizeDelta.y * scale) * s.y;
    float refX = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * scale;
    float refY = ay0 - (ay0 - ay1) * pivot.y - anchoredPosition.y * scale;
    // The pivot is measured from the bottom but the rectangle starts at its top, hence 1 -
    // pivot.y. Since w and h already include the local scale, scaling happens around the pivot.
    return {refX - pivot.x * w, refY - (1 - pivot.y) * h, w, h};
}

// Multiplies the alpha of each enabled group from this object up to the root, so two nested groups
// at 0.5 give 0.25.
float UIRect::GroupAlpha() const {
    float a = 1;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

// One enabled group with either flag off blocks everything beneath it; a group further down cannot
// switch it back on.
bool UIRect::Interactable() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>();
            g && g->enabled() && (!g->interactable || !g->blocksRaycasts))
            return false;
    return true;
}

void UIGraphic::DeclareFields(FieldList<UIGraphic>& f) {
    f.Add("color", &UIGraphic::color).Add("raycastTarget", &UIGraphic::raycastTarget);
}

void UIImage::DeclareFields(FieldList<UIImage>& f) {
    f.Inherit<UIGraphic>()
        .Add("cornerRadius", &UIImage::cornerRadius)
        .Add("sprite", &UIImage::sprite)
        .Add("fillMethod", &UIImage::fillMethod)
        .Add("fillAmount", &UIImage::fillAmount)
        .Add("outlineColor", &UIImage::outlineColor)
        .Add("outlineWidth", &UIImage::outlineWidth)
        .Add("verticalGradient", &UIImage::verticalGradient)
        .Add("gradientBottom", &UIImage::gradientBottom);
}

// The first matching style wins: sprite, then radial fill, then gradient, rounded or plain
// rectangle. Only the last three reach the outline.
void UIImage::DrawUI(Painter& painter, RectF r, float alpha) {
    Canvas* cv = GetComponentInParent<Canvas>();
    float scale = cv ? cv->ScaleFactor() : 1.0f;
    Color c = color.WithAlpha(color.a * alpha);
    float amount = math::Clamp01(fillAmount);
    // Partial fills shorten the rectangle itself, so whatever is drawn later, outline included,
    // follows the shorter shape. Horizontal keeps the left edge; vertical keeps the bottom: height
    // 100 at 0.25 moves y down 75 and leaves 25.
    if (fillMethod == ImageFill::Horizontal) r.w *= amount;
    if (fillMethod == ImageFill::Vertical) {
        r.y += r.h * (1 - amount);
        r.h *= amount;
    }
    if (!sprite.empty()) {
        // The name is stored before loading, so a failed lookup is not repeated on each draw.
        if (loaded_ != sprite) {
            loaded_ = sprite;
            std::string path = Resources::Resolve(sprite, {".png", ".jpg"});
            texture_ = path.empty() ? 0 : painter.LoadTexture(path);
        }
        if (texture_) painter.DrawTexture(texture_, r, 0, c);
        // Returns even when no texture was loaded: an image that names a sprite never falls back
        // to a coloured box.
        return;
    }
    if (fillMethod == ImageFill::Radial360) {
        // A pie from 12 o'clock, clockwise.
        if (amount <= 0) return;
        Vec2 centre = r.Center();
        float radius = std::min(r.w, r.h) * 0.5f;
        // A full turn uses 48 slices and a part of it proportionally fewer, but at least 3, so a
        // tiny amount still forms a pie.
        int seg = std::max(3, static_cast<int>(48 * amount));
        std::vector<Vec2> v;
        std::vector<Color> cols;
        for (int i = 0; i < seg; ++i) {
            // An amount of 0.25 makes 12 slices of 7.5 degrees, from -90 (up) to 0 (right). Each
            // slice's end angle equals the next one's start, so no seams open.
            float a0 = (-90 + 360.0f * amount * i / seg) * math::Deg2Rad;
            float a1 = (-90 + 360.0f * amount * (i + 1) / seg) * math::Deg2Rad;
            v.push_back(centre);
            v.push_back({centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0)});
            v.push_back({centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1)});
            cols.insert(cols.end(), 3, c);
        }
        painter.FillTriangles(v, cols);
        return;
    }
    if (verticalGradient)
        painter.FillVerticalGradient(r, c, gradientBottom.WithAlpha(gradientBottom.a * alpha));
    else if (cornerRadius > 0)
        painter.FillRoundedRect(r, cornerRadius * scale, c);
    else
        painter.FillRect(r, c);
    if (outlineWidth > 0 && outlineColor.a > 0)
        painter.StrokeRoundedRect(r, cornerRadius * scale, outlineWidth * scale,
                                  outlineColor.WithAlpha(outlineColor.a * alpha));
}

void UIText::DeclareFields(FieldList<UIText>& f) {
    f.Inherit<UIGraphic>()
        .Add("text", &UIText::text)
        .Add("fontSize", &UIText::fontSize)
        .Add("alignment", &UIText::alignment)
        .Add("verticalCenter", &UIText::verticalCenter)
        .Add("wrap", &UIText::wrap);
}

// Each line broken at spaces so that no piece is wider than `width` (a single word wider than
// that stays whole).
static std::vector<std::string> WrapLines(Painter& painter, const std::vector<std::string>& lines, float px,
                                          float width) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // Lines that fit are kept untouched, spaces included; a width of zero or less turns
        // wrapping off.
        if (width <= 0 || painter.MeasureText(line, px).x <= width) {
            out.push_back(line);
            continue;
        }
        std::string current;
        std::size_t start = 0;
        // Adds words while the measured candidate fits. If "aa bb" fits but "aa bb cc" does not,
        // "aa bb" is emitted and "cc" starts the next piece. The whole candidate is measured each
        // time, not the sum of its words.
        while (start <= line.size()) {
            std::size_t space = line.find(' ', start);
            std::string word =
                line.substr(start, space == std::string::npos ? std::string::npos : space - start);
            std::string candidate = current;
            if (!candidate.empty()) candidate.push_back(' ');
            candidate.append(word);
            // The check for an empty `current` lets an overlong word stand alone; without it an
            // empty line would be emitted before the word.
            if (!current.empty() && painter.MeasureText(candidate, px).x > width) {
                out.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
            if (space == std::string::npos) break;
            start = space + 1;
        }
        // The loop emits a piece only when the next word overflows it, so the last one is still
        // pending here.
        out.push_back(current);
    }
    return out;
}

void UIText::DrawUI(Painter& painter, RectF r, float alpha) {
    if (text.empty()) return;
    Canvas* cv = GetComponentInParent<Canvas>();
    float px = fontSize * (cv ? cv->ScaleFactor() : 1.0f);
    if (px < 2) return;
    Color c = color.WithAlpha(color.a * alpha);
    // Lines split on '\n', stacked from the rectangle's top (or centred as a block).
    std::vector<std::string> lines;
    // Empty lines survive: "a\n\nb" gives three entries, and a trailing newline adds an empty one.
    std::size_t start = 0;
    while (true) {
        auto nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // Has to come before the block height is computed, because wrapping changes the number of
    // lines.
    if (wrap) lines = WrapLines(painter, lines, px, r.w);
    float lineH = px * 1.2f;
    float blockH = lineH * static_cast<float>(lines.size());
    // At 20 pixels a line takes 24, so three lines make 72 and start 14 below the top of a
    // rectangle 100 high. A block taller than the rectangle sticks out equally at both ends.
    float y = verticalCenter ? r.y + (r.h - blockH) * 0.5f : r.y;
    for (auto& line : lines) {
        // x is the point the text is aligned to, not always its left edge, so it must agree with
        // the alignment passed to DrawText.
        float x = alignment == TextAlign::Left    ? r.x
                  : alignment == TextAlign::Right ? r.x + r.w
                                                  : r.x + r.w * 0.5f;
        painter.DrawText(line, {x, y + (lineH - px) * 0.5f}, px, c, alignment);
        y += lineH;
    }
}

void UIButton::DeclareFields(FieldList<UIButton>& f) {
    f.Add("interactable", &UIButton::interactable).Add("pressedScale", &UIButton::pressedScale);
}

}  // namespace engine
