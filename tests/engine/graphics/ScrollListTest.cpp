// The scrolling list as a finger meets it: entries stacked from the top in one or more columns, a
// drag that scrolls (clamped at both ends) without clicking the entry it began on, a tap that
// clicks, and nothing reachable outside the viewport.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.audio = false;  // 540 x 960
    return o;
}

UIRect* AddRect(GameObject* go, Vec2 amin, Vec2 amax, Vec2 size, Vec2 pos = {0, 0}) {
    auto* r = go->AddComponent<UIRect>();
    r->anchorMin = amin;
    r->anchorMax = amax;
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return r;
}

// A canvas at one pixel per unit; a 540 x 600 viewport from y = 180 to 780; `count` entries 100
// high, 10 apart, each a button that counts its clicks.
struct List {
    testkit::Harness h{Options()};
    UIScrollList* list = nullptr;
    std::vector<GameObject*> entries;
    std::vector<int> clicks;

    explicit List(int count, int columns = 1) {
        GraphicsSystem::Install();
        GameObject* canvas = World::CreateGameObject("Canvas");
        auto* cv = canvas->AddComponent<Canvas>();
        cv->referenceResolution = {540, 960};
        AddRect(canvas, {0, 0}, {1, 1}, {0, 0});
        GameObject* view = World::CreateGameObject("View", &canvas->transform);
        AddRect(view, {0.5f, 0.5f}, {0.5f, 0.5f}, {540, 600});
        GameObject* content = World::CreateGameObject("Content", &view->transform);
        UIRect* contentRect = AddRect(content, {0, 0}, {1, 1}, {0, 0});
        list = view->AddComponent<UIScrollList>();
        list->content = Ref<UIRect>(contentRect);
        list->spacing = 10;
        list->columns = columns;
        clicks.assign(static_cast<std::size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            GameObject* e = World::CreateGameObject("Entry", &content->transform);
            AddRect(e, {0, 1}, {1, 1}, {0, 100});
            e->AddComponent<UIButton>()->onClick = [this, i] { ++clicks[static_cast<std::size_t>(i)]; };
            entries.push_back(e);
        }
        h.Step();
    }
    RectF At(int i) const {
        return entries[static_cast<std::size_t>(i)]->GetComponent<UIRect>()->PixelRect();
    }
    void Tap(Vec2 p) {
        h.PointerDown(p);
        h.Step();
        h.PointerUp(p);
        h.Step();
    }
    // A drag from `from` to `to` in steps of 30 pixels, one frame each.
    void Drag(Vec2 from, Vec2 to) {
        h.PointerDown(from);
        h.Step();
        int steps = static_cast<int>(std::max(std::abs(to.y - from.y), std::abs(to.x - from.x)) / 30) + 1;
        for (int s = 1; s <= steps; ++s) {
            float t = static_cast<float>(s) / steps;
            h.PointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            h.Step();
        }
        h.PointerUp(to);
        h.Step();
    }
    int TotalClicks() const {
        int n = 0;
        for (int c : clicks) n += c;
        return n;
    }
};
}  // namespace

TEST(ScrollList, StacksTheEntriesFromTheTopWithTheirGaps) {
    List l(20);
    for (int i : {0, 1, 5}) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(l.At(i).y, 180.0f + 110.0f * i);
        EXPECT_FLOAT_EQ(l.At(i).h, 100);
        EXPECT_FLOAT_EQ(l.At(i).x, 0);
        EXPECT_FLOAT_EQ(l.At(i).w, 540);
    }
    EXPECT_FLOAT_EQ(l.list->ContentHeight(), 20 * 100 + 19 * 10);
    EXPECT_FLOAT_EQ(l.list->MaxScroll(), 2190 - 600);

    l.entries[1]->SetActive(false);  // an inactive entry takes no room
    l.h.Step();
    EXPECT_FLOAT_EQ(l.At(2).y, 180.0f + 110.0f);
}

TEST(ScrollList, ColumnsShareTheWidthWithTheGapBetweenThem) {
    List l(5, 2);
    EXPECT_FLOAT_EQ(l.At(0).x, 0);
    EXPECT_FLOAT_EQ(l.At(0).w, 265);
    EXPECT_FLOAT_EQ(l.At(1).x, 275);
    EXPECT_FLOAT_EQ(l.At(1).w, 265);
    EXPECT_FLOAT_EQ(l.At(1).y, 180);
    EXPECT_FLOAT_EQ(l.At(2).y, 290) << "the third entry starts the second row";
    EXPECT_FLOAT_EQ(l.At(4).x, 0);
    EXPECT_FLOAT_EQ(l.list->ContentHeight(), 3 * 100 + 2 * 10);
}

TEST(ScrollList, ADragScrollsWithoutClickingAndStopsAtTheEnds) {
    List l(20);
    l.Drag({270, 700}, {270, 400});  // 300 pixels up, begun on entry 4
    EXPECT_NEAR(l.list->scrollPosition, 300, 0.01);
    EXPECT_NEAR(l.At(0).y, 180 - 300, 0.01);
    EXPECT_EQ(l.TotalClicks(), 0) << "a drag is no tap";

    l.Drag({270, 700}, {270, 690});  // under the threshold: a tap after all
    EXPECT_NEAR(l.list->scrollPosition, 300, 0.01);
    EXPECT_EQ(l.TotalClicks(), 1);

    l.Drag({270, 300}, {270, 900});  // down past the top
    EXPECT_NEAR(l.list->scrollPosition, 0, 0.01);
    for (int i = 0; i < 4; ++i) l.Drag({270, 770}, {270, 190});
    EXPECT_NEAR(l.list->scrollPosition, l.list->MaxScroll(), 0.01) << "no further than the last entry";
    EXPECT_NEAR(l.At(19).y + l.At(19).h, 780, 0.01) << "the last entry ends at the viewport's bottom";

    l.Drag({270, 100}, {270, 500});  // begun outside the viewport: no scroll
    EXPECT_NEAR(l.list->scrollPosition, l.list->MaxScroll(), 0.01);
}

TEST(ScrollList, OnlyTheEntriesInTheViewportCanBeTapped) {
    List l(20);
    l.Tap({270, 230});  // entry 0
    EXPECT_EQ(l.clicks[0], 1);
    // Entry 5 spans 730..830: its part below the viewport's bottom (780) is out of reach, as is
    // entry 6 under it.
    l.Tap({270, 760});
    EXPECT_EQ(l.clicks[5], 1);
    l.Tap({270, 800});
    l.Tap({270, 880});
    EXPECT_EQ(l.clicks[5], 1);
    EXPECT_EQ(l.clicks[6], 0);
    EXPECT_EQ(l.TotalClicks(), 2);
}
