/*
 * Feeds hand-made SDL events to the mapper and checks the engine events that come out. The small
 * builders fill in just the fields a test needs, and Map sends a list of them through one mapper
 * in order. That order matters, because the mapper remembers the pressed button, the fingers that
 * are down and whether it is paused. One SDL event may therefore give no engine event, one, or
 * two. SetMetrics comes first in the tests that check scaled positions.
 */
#include <SDL_events.h>
#include <SDL_touch.h>
#include <gtest/gtest.h>

#include <vector>

#include "SdlEventMapper.h"

namespace engine::platform {
namespace {

using K = InputEvent::Kind;

// The which field tells a real mouse from the copies SDL makes of touches, which carry
// SDL_TOUCH_MOUSEID.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float nx, float ny, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// For size events the two data fields carry the new width and height in window units; for the
// others they stay zero.
SDL_Event Window(Uint8 what, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = d1;
    e.window.data2 = d2;
    return e;
}

class EventMapping : public ::testing::Test {
protected:
    // The mapper appends to out and keeps its state between events, so a later event can depend on
    // an earlier one.
    std::vector<InputEvent> Map(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : events) mapper.Map(e, out);
        return out;
    }
    SdlEventMapper mapper;
};

TEST_F(EventMapping, LeftMouseButtonIsPointerZeroAndMovesOnlyWhilePressed) {
    // Window and pixel sizes are equal, so positions pass through unscaled.
    mapper.SetMetrics(540, 960, 540, 960);
    const auto out = Map({MouseMotion(5, 5), MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), MouseMotion(15, 30),
                          MouseButton(SDL_MOUSEBUTTONUP, 16, 31), MouseMotion(40, 40),
                          MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)});
    // Six events give three: the motion before the press, the motion after the release and the
    // right button are dropped.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, K::PointerDown);
    EXPECT_EQ(out[0].position, (Vec2{10, 20}));
    EXPECT_EQ(out[1].kind, K::PointerMove);
    EXPECT_EQ(out[1].position, (Vec2{15, 30}));
    EXPECT_EQ(out[2].kind, K::PointerUp);
    for (const auto& e : out) EXPECT_EQ(e.pointerId, 0);
}

TEST_F(EventMapping, MousePositionsAreScaledToPixelsOnDenseScreens) {
    // 1080 pixels over 540 window units is a factor of 2, so (100, 200) becomes (200, 400).
    mapper.SetMetrics(540, 960, 1080, 1920);
    const auto out = Map({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].position, (Vec2{200, 400}));
}

TEST_F(EventMapping, FingersBecomePointersOneToNInPixels) {
    mapper.SetMetrics(540, 960, 540, 960);
    const auto out =
        Map({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 12, 0.1f, 0.1f),
             Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), Finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
             Finger(SDL_FINGERDOWN, 99, 0.0f, 1.0f), Finger(SDL_FINGERMOTION, 1234, 0.3f, 0.3f)});
    // Finger 77 takes id 1 and finger 12 takes id 2. Lifting 77 frees id 1 for finger 99, and the
    // motion of 1234 is dropped because that finger was never put down.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].kind, K::PointerDown);
    EXPECT_EQ(out[0].pointerId, 1);
    // 0.5 of 540 is 270 and 0.25 of 960 is 240.
    EXPECT_EQ(out[0].position, (Vec2{270, 240}));
    EXPECT_EQ(out[1].pointerId, 2);
    EXPECT_EQ(out[2].kind, K::PointerMove);
    EXPECT_EQ(out[2].pointerId, 1);
    EXPECT_EQ(out[2].position, (Vec2{270, 480}));
    EXPECT_EQ(out[3].kind, K::PointerUp);
    EXPECT_EQ(out[4].pointerId, 1);  // a freed id is used again
    EXPECT_EQ(out[4].position, (Vec2{0, 960}));
}

TEST_F(EventMapping, SyntheticCopiesOfTouchesAndClicksAreIgnored) {
    const auto out = Map({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                          MouseMotion(20, 20, SDL_TOUCH_MOUSEID),
                          Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
    EXPECT_TRUE(out.empty());
}

TEST_F(EventMapping, KeysBackKeyAndQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Five events give four, since the repeated space press is dropped.
    const auto out = Map({Key(SDLK_ESCAPE), Key(SDLK_AC_BACK), Key(SDLK_SPACE), Key(SDLK_SPACE, 1), quit});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, K::BackKey);
    EXPECT_EQ(out[1].kind, K::BackKey);
    EXPECT_EQ(out[2].kind, K::KeyDown);
    EXPECT_EQ(out[2].key, SDLK_SPACE);
    EXPECT_EQ(out[3].kind, K::Quit);
}

TEST_F(EventMapping, ResizeReportsTheNewPixelSize) {
    mapper.SetMetrics(540, 960, 1080, 1920);
    // SDL sends both events for one resize by the user, so answering both would report it twice.
    // The size comes from the event, scaled by 2 from the metrics: 600 by 800 becomes 1200 by
    // 1600.
    const auto out =
        Map({Window(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800), Window(SDL_WINDOWEVENT_RESIZED, 600, 800)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, K::Resized);
    EXPECT_EQ(out[0].position, (Vec2{1200, 1600}));
}

TEST_F(EventMapping, FocusAndMinimiseGiveOnePauseAndOneResume) {
    // Losing focus already pauses, so minimising adds nothing, and of the three events that follow
    // only one may resume.
    const auto out = Map({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED),
                          Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED),
                          Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, K::Pause);
    EXPECT_EQ(out[1].kind, K::Resume);
    EXPECT_FALSE(mapper.Paused());
}

TEST_F(EventMapping, LosingFocusMidDragEndsTheDrag) {
    // Losing focus gives two events: a release at the last known position, then the pause. The
    // motion after it finds no button pressed and is dropped.
    const auto out = Map({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), MouseMotion(30, 40),
                          Window(SDL_WINDOWEVENT_FOCUS_LOST), MouseMotion(50, 50)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].kind, K::PointerUp);
    EXPECT_EQ(out[2].position, (Vec2{30, 40}));
    EXPECT_EQ(out[3].kind, K::Pause);
}

}  // namespace
}  // namespace engine::platform
