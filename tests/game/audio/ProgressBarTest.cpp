// The progress bar: its fill, the star markers at 32, 65 and 98 percent, and endless mode.
#include "AudioTestSupport.h"
#include "audio/ProgressBar.h"
#include "core/GameContext.h"
#include "engine/core/GameObject.h"

using namespace audio_test;
using engine::testkit::Harness;

namespace {
// Loaded additively so that the root and its players stay: the bar's milestones sound through
// them. It uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
ProgressBar* LoadBar() {
    EXPECT_EQ(engine::SceneManager::LoadSceneNow("Hud", engine::LoadSceneMode::Additive), "");
    return engine::World::FindObjectOfType<ProgressBar>();
}
bool Shown(const engine::Ref<engine::GameObject>& marker) { return marker->activeSelf(); }
}  // namespace

// One call jumps over all three marks, and each marker newly shown asks for its own effect, hence
// three at once. The later count is still three because the 0.4 s milestones outlast the single
// frame between the checks.
TEST(ProgressBar, NinetyNinePercentShowsAllThreeMarkersAndPlaysTheMilestoneThriceNextFrame) {
    Harness h(Options());
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    ProgressBar* bar = LoadBar();
    ASSERT_NE(bar, nullptr);
    bar->UpdateProgress(99);
    EXPECT_TRUE(Shown(bar->lowStar) && Shown(bar->midStar) && Shown(bar->highStar));
    EXPECT_EQ(Device().ActiveOneShots(), 0) << "the effect waits for the next frame";
    h.Step(1);
    EXPECT_EQ(Device().ActiveOneShots(), 3);
    bar->UpdateProgress(100);
    h.Step(1);
    EXPECT_EQ(Device().ActiveOneShots(), 3) << "a marker already shown plays nothing";
}

TEST(ProgressBar, MarkersAppearOneByOneAsTheSongPassesTheirMarks) {
    Harness h(Options());
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    ProgressBar* bar = LoadBar();
    auto* fill = bar->GetComponent<engine::UIImage>();
    struct Step {
        float value;
        bool low, mid, high;
    };
    // A mark has to be passed, not just reached: 32, 65 and 98 themselves change nothing, while
    // 32.5, 66 and 98.1 each add a marker.
    const Step steps[] = {{10, false, false, false}, {32, false, false, false}, {32.5f, true, false, false},
                          {65, true, false, false},  {66, true, true, false},   {98, true, true, false},
                          {98.1f, true, true, true}};
    // The same bar is used for all rows and the values only rise, so each row also checks that the
    // markers shown earlier stay.
    for (const Step& s : steps) {
        bar->UpdateProgress(s.value);
        EXPECT_EQ(Shown(bar->lowStar), s.low) << s.value;
        EXPECT_EQ(Shown(bar->midStar), s.mid) << s.value;
        EXPECT_EQ(Shown(bar->highStar), s.high) << s.value;
        EXPECT_FLOAT_EQ(bar->Value(), s.value);
        EXPECT_FLOAT_EQ(fill->fillAmount, s.value / 100) << "the bar shows the value";
    }
    EXPECT_EQ(fill->fillMethod, engine::ImageFill::Horizontal);
}

// A speed scale other than 1, here 1.25, puts the bar in endless mode. The low marker is shown
// first so that there is something to hide; the value 99 would otherwise bring up all three.
TEST(ProgressBar, EndlessModeShowsNoMarkerAndHidesThoseShown) {
    Harness h(Options());
    SpeedScaleGuard guard;
    LoadRootWithSong();
    StepUntilEffectsReady(h);
    ProgressBar* bar = LoadBar();
    bar->UpdateProgress(50);
    ASSERT_TRUE(Shown(bar->lowStar));
    h.Step(60);  // its milestone effect has played and ended
    ASSERT_EQ(Device().ActiveOneShots(), 0);
    GameContext::Run().SpeedScale = 1.25f;
    bar->UpdateProgress(99);
    EXPECT_FALSE(Shown(bar->lowStar) || Shown(bar->midStar) || Shown(bar->highStar));
    // Effects sound a frame after the update, so a zero count taken before this step would prove
    // nothing.
    h.Step(1);
    EXPECT_EQ(Device().ActiveOneShots(), 0);
}
