// The HUD of the real gameplay scene: lives with the damage flash, the score counting up, the
// drag-to-start hint, the endless banner, the move-around hint, the progress bar's star markers,
// and the interface drawn above the stage.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../stage/StageWorld.h"
#include "audio/ProgressBar.h"
#include "core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/UI.h"
#include "engine/loop/Engine.h"
#include "gameplay/GameplayView.h"
#include "gameplay/HudFade.h"
#include "gameplay/HudMessages.h"
#include "stage/anim/Animator.h"

namespace {

// Looks the view up anew on each call, so a test gets the one from the StageWorld it has just
// built. That world must exist first.
GameplayView* View() { return engine::World::FindObjectOfType<GameplayView>(); }

// Needs strong red and weak green together: white has red 1 but also green 1, so it does not
// count. Blue is ignored.
bool Reddened(const engine::Color& c) { return c.r > 0.9f && c.g < 0.4f; }

// The alpha a piece of the interface is drawn with, canvas groups included.
float ShownAlpha(engine::GameObject* go) {
    // A null object, one without a UIRect and an inactive one give 0, so a caller can treat
    // missing and hidden alike.
    auto* rect = go ? go->GetComponent<engine::UIRect>() : nullptr;
    return rect && go->activeInHierarchy() ? rect->GroupAlpha() : 0.0f;
}

}  // namespace

TEST(Hud, LivesFallWithEachHitAndFlash) {
    StageWorld w;
    GameplayView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->Life);
    engine::UIText* life = view->Life.Get();
    EXPECT_EQ(life->text, "5");
    // Taken before the first hit as the reference for the colour's return. It must not look red
    // itself, or the checks below would prove nothing.
    const engine::Color calm = life->color;
    ASSERT_FALSE(Reddened(calm));
    ASSERT_TRUE(view->DamagedFlash) << "the scene wires the damage flash";
    std::vector<Animator*> edges;
    for (engine::GameObject* go : engine::World::FindGameObjectsWithTag("DamageFlash"))
        if (auto* a = go->GetComponent<Animator>()) edges.push_back(a);
    // Without this an empty list would let the edge checks in the loop pass unseen.
    ASSERT_FALSE(edges.empty());

    int flashes = 0;
    // Four hits take the count from 5 down to 1. The hit that would use up the last life is not
    // dealt here.
    for (const char* expected : {"4", "3", "2", "1"}) {
        SCOPED_TRACE(expected);
        w.controller()->OnDamaged(false);
        ++flashes;
        EXPECT_EQ(life->text, expected);
        EXPECT_TRUE(Reddened(life->color)) << "the count turns red on the hit";
        // Trigger counts add up over the whole test, so they are compared with the running number
        // of hits: after the third hit both must be 3.
        EXPECT_EQ(view->DamagedFlash->TriggerCount("FlashOn"), flashes);
        EXPECT_EQ(view->DamagedFlash->CurrentClip(), "FlashOn");
        for (Animator* edge : edges) EXPECT_EQ(edge->TriggerCount("Flash"), flashes);
        // The red has to fade before the next pass, otherwise the next reddening could be left
        // over from this hit.
        w.StepSeconds(1.0f);
        EXPECT_NEAR(life->color.g, calm.g, 0.01f) << "and returns to its colour";
    }
    // A hit on the mirror flashes but costs nothing.
    w.controller()->OnDamaged(true);
    // The count stays at 1 while the flash trigger goes from 4 to 5.
    EXPECT_EQ(life->text, "1");
    EXPECT_EQ(view->DamagedFlash->TriggerCount("FlashOn"), flashes + 1);
}

TEST(Hud, ScoreCountsUpToTheModel) {
    StageWorld w;
    GameplayView* view = View();
    engine::UIText* score = view->ScoreText();
    ASSERT_NE(score, nullptr) << "the scene tags its score text";
    EXPECT_EQ(score->text, "") << "no score before the first point";
    // Read before any point is scored, as the size the text must come back to after its pulse.
    const float restingSize = score->fontSize;

    // Single points show at once and pulse.
    for (int expected = 1; expected <= 3; ++expected) {
        w.controller()->OnScoreAchieved(1);
        // Checked before the step, so a single point has to appear within the call itself. The
        // pulse is looked at one frame later.
        EXPECT_EQ(score->text, std::to_string(expected));
        w.Step(1);
        EXPECT_GT(score->fontSize, restingSize);
    }
    w.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(score->fontSize, restingSize) << "the pulse ends";

    // A jump is counted through: never past the score, never backwards, done within half a second.
    w.model()->SetScore(42);
    // The model was set to 42 without telling the view, which still shows 3. This point makes the
    // score 43, so the view learns of a jump of 40 at once.
    w.controller()->OnScoreAchieved(1);
    std::vector<int> shown;
    // The text is read before each step and once more after the loop, giving 31 samples over 30
    // frames. The first one shows the state before any time has passed.
    for (int frame = 0; frame < 30; ++frame) {
        shown.push_back(std::stoi(score->text));
        w.Step(1);
    }
    shown.push_back(std::stoi(score->text));
    EXPECT_LT(shown.front(), 43) << "the jump does not show at once";
    // Neighbouring samples may be equal, since the count can rest for a frame, but none may fall
    // or exceed 43.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], shown[i - 1]);
        EXPECT_LE(shown[i], 43);
    }
    EXPECT_EQ(shown.back(), 43);
    // Both ends are left out: 3 is the old value and 43 the final one. More than three samples
    // must lie between them, so a late single leap fails too.
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int v) { return v > 3 && v < 43; }), 3)
        << "the numbers in between are shown";

    // A paused run holds the count.
    w.model()->SetScore(90);
    w.controller()->OnScoreAchieved(1);
    // Read after the call and before time stops, so it holds whatever the count shows at the start
    // of the jump from 43 to 91.
    const std::string before = score->text;
    // Frames go on at scale 0 but game time does not, so a count driven by frames instead of time
    // would move here and fail.
    engine::Time::SetTimeScale(0);
    w.Step(20);
    EXPECT_EQ(score->text, before);
    // Has to be restored before the wait below, which expects the count to run on to 91.
    engine::Time::SetTimeScale(1);
    w.StepSeconds(0.5f);
    EXPECT_EQ(score->text, "91");
}

TEST(Hud, DragToStartShowsUntilTheFirstDrag) {
    StageWorld w;
    GameplayView* view = View();
    ASSERT_TRUE(view->DragToStart);
    engine::GameObject* hint = view->DragToStart.Get();
    EXPECT_TRUE(hint->activeInHierarchy());
    // A plain wait with no drag sent: neither the hint may go nor the run start by itself.
    w.StepSeconds(2.0f);
    EXPECT_TRUE(hint->activeInHierarchy()) << "the hint waits for the player";
    EXPECT_GT(ShownAlpha(hint), 0.3f) << "and is visible while it waits";
    EXPECT_FALSE(w.controller()->IsGameStarted);
    // Input is enabled after the waiting part and before the drag, which is what must start the
    // run and hide the hint.
    w.EnableInput();
    w.Drag({120, 0});
    EXPECT_TRUE(w.controller()->IsGameStarted) << "the drag starts the run";
    EXPECT_FALSE(hint->activeInHierarchy());
}

TEST(Hud, EndlessBannerAnnouncesTheSpeed) {
    // One run: its speed, whether it was revived, and what is expected of the banner. Active means
    // it is visible after the first second, announced means its fade plays.
    struct Case {
        float speed;
        bool revived;
        bool active;
        bool announced;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, false, false, false, ""},
        {1.25f, false, true, true, "Endless +25%"},
        {1.40f, true, true, false, "Endless +40%"},  // a revived run keeps the banner quiet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // A fresh world per case, so a banner or fade from the case before cannot leak in. The
        // run's values are set before the first step, while the banner is still hidden.
        StageWorld w;
        w.game()->IsRevived = c.revived;
        GameContext::Run().SpeedScale = c.speed;  // as the controller sets it for a 3-star song
        // The argument makes the search include inactive objects, which the banner still is at
        // this point.
        auto* banner = engine::World::FindObjectOfType<EndlessAnnoucement>(true);
        ASSERT_NE(banner, nullptr);
        EXPECT_FALSE(banner->gameObject()->activeInHierarchy()) << "hidden during the first second";
        w.StepSeconds(1.1f);
        EXPECT_EQ(banner->gameObject()->activeInHierarchy(), c.active);
        // At normal speed the banner stays hidden, so there is no text or fade to check.
        if (!c.active) continue;
        auto* fade = banner->GetComponent<HudFade>();
        ASSERT_NE(fade, nullptr);
        // The revived run has its banner visible with the right text but no fade playing, which is
        // how quiet differs from hidden.
        EXPECT_EQ(fade->Playing(), c.announced);
        ASSERT_TRUE(banner->AnnouncementText);
        EXPECT_EQ(banner->AnnouncementText->text, c.text);
        if (c.announced) {
            w.StepSeconds(0.35f);
            EXPECT_GT(ShownAlpha(banner->gameObject()), 0.9f) << "the announcement is shown in full";
        }
        w.StepSeconds(4.0f);
        // Holds for both endless cases: the announced one comes down to the resting alpha, the
        // revived one is there without an announcement.
        EXPECT_NEAR(ShownAlpha(banner->gameObject()), fade->restAlpha, 0.01f) << "it settles, still readable";
        EXPECT_GT(fade->restAlpha, 0.0f);

        // The next endless pass.
        GameContext::Run().SpeedScale = GameplayController::NextEndlessSpeed(c.speed);
        // The speed is raised first because the banner's text depends on it. This time the fade
        // must play even in the revived case.
        View()->OnEndlessLevelIncreasement();
        EXPECT_TRUE(fade->Playing());
        const int level = EndlessAnnoucement::GetEndlessAnnouncement();
        // The level is used directly as an index into the texts; at() throws if it is out of range
        // instead of reading past the end.
        EXPECT_EQ(banner->AnnouncementText->text, banner->Annoucements.at(static_cast<std::size_t>(level)));
    }
}

TEST(Hud, TheEndlessBannerHasATextForEverySpeed) {
    StageWorld w;
    auto* banner = engine::World::FindObjectOfType<EndlessAnnoucement>(true);
    ASSERT_NE(banner, nullptr);
    ASSERT_EQ(banner->Annoucements.size(), 9u) << "one per endless speed from 1.40 to 2.60";
    // Speed j goes with text j - 1, because the speed at index 0 has no entry in this list.
    for (int j = 1; j < 10; ++j) {
        // Rounded, not truncated: 1.4 has no exact binary form, so (1.4 - 1) * 100 can land just
        // below 40 and would be cut to 39.
        const int percent = static_cast<int>(std::lround((EndlessAnnoucement::kSpeeds[j] - 1) * 100));
        EXPECT_EQ(banner->Annoucements[static_cast<std::size_t>(j - 1)],
                  "Endless +" + std::to_string(percent) + "%");
    }
}

TEST(Hud, MoveAroundHintAppearsAndRemovesItself) {
    StageWorld w;
    auto* messages = engine::World::FindObjectOfType<MessageView>();
    ASSERT_NE(messages, nullptr);
    engine::GameObject* root = engine::World::Find("MessageUI");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(messages->gameObject(), root);
    messages->SpawnMessage();
    std::vector<engine::GameObject*> shown;
    // The objects are remembered while they exist, so their alpha can be read after the first
    // wait.
    for (ShortMessage* m : root->GetComponentsInChildren<ShortMessage>()) shown.push_back(m->gameObject());
    ASSERT_EQ(shown.size(), 2u) << "the line of text and the figure";
    for (engine::GameObject* go : shown) {
        auto* rect = go->GetComponent<engine::UIRect>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->anchoredPosition.x, 0);
        EXPECT_EQ(rect->anchoredPosition.y, 0);
    }
    w.StepSeconds(0.6f);
    for (engine::GameObject* go : shown) EXPECT_GT(ShownAlpha(go), 0.9f) << go->name;
    w.StepSeconds(4.0f);
    // Asks the root again instead of using the remembered pointers, which no longer point to live
    // objects once the hints have removed themselves.
    EXPECT_TRUE(root->GetComponentsInChildren<ShortMessage>(true).empty())
        << "both are gone after their time";
}

TEST(Hud, StarMarkersSitAtTheirFractionsAndLightUpInTurn) {
    StageWorld w;
    ProgressBar* bar = w.controller()->Progress.Get();
    ASSERT_NE(bar, nullptr);
    // Ordered low, middle, high, to match the order of kThresholds, since the loop uses one index
    // for both.
    engine::GameObject* markers[] = {bar->lowStar.Get(), bar->midStar.Get(), bar->highStar.Get()};
    auto* fill = bar->GetComponent<engine::UIRect>();
    ASSERT_NE(fill, nullptr);
    const engine::RectF track = fill->PixelRect();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(markers[i], nullptr);
        EXPECT_FALSE(markers[i]->activeSelf()) << "no star before its part of the song";
        markers[i]->SetActive(true);  // measure where it would be drawn
        const engine::RectF r = markers[i]->GetComponent<engine::UIRect>()->PixelRect();
        // The threshold is a percentage of the track's width: on a track starting at 50 and 200
        // wide, a threshold of 50 puts the marker's centre at 150. One pixel of deviation is
        // allowed.
        EXPECT_NEAR(r.x + r.w / 2, track.x + track.w * ProgressBar::kThresholds[i] / 100, 1.0f) << i;
        EXPECT_NEAR(r.y + r.h / 2, track.y + track.h / 2, 1.0f) << i;
        // Switched off again, so the first step at 10 percent starts with dark markers.
        markers[i]->SetActive(false);
    }
    struct Step {
        float percent;
        bool low, mid, high;
    };
    // The values bracket the thresholds: 32 leaves the low star dark and 32.5 lights it, the
    // middle one lights between 65 and 70, and the high one is lit by 98.5.
    const Step steps[] = {{10, false, false, false}, {32, false, false, false}, {32.5f, true, false, false},
                          {65, true, false, false},  {70, true, true, false},   {98.5f, true, true, true}};
    for (const Step& s : steps) {
        // The same bar is fed rising values, so stars lit in an earlier step must stay lit in the
        // later ones.
        bar->UpdateProgress(s.percent);
        EXPECT_EQ(markers[0]->activeSelf(), s.low) << s.percent;
        EXPECT_EQ(markers[1]->activeSelf(), s.mid) << s.percent;
        EXPECT_EQ(markers[2]->activeSelf(), s.high) << s.percent;
    }
    w.StepSeconds(0.5f);
    for (engine::GameObject* m : markers) EXPECT_GT(ShownAlpha(m), 0.9f) << "a lit star is shown in full";
    GameContext::Run().SpeedScale = 1.4f;
    // At 50 percent a normal run would show the low star, so its absence comes from the endless
    // speed. The two others, still lit from 98.5, must go out as well.
    bar->UpdateProgress(50);
    for (engine::GameObject* m : markers) EXPECT_FALSE(m->activeSelf()) << "endless runs show no stars";
}

// Objects of the stage that pass under the HUD never cover it: the interface is drawn last.
TEST(Hud, TheStageIsDrawnUnderTheHud) {
    StageWorld w;
    // The test compares real pixels, so the graphics system has to be in place before the first
    // picture is requested.
    engine::GraphicsSystem::Install();
    GameplayView* view = View();
    engine::UIText* score = view->ScoreText();
    ASSERT_NE(score, nullptr);
    // Set straight on the text, as it is empty before the first point and there would be nothing
    // to compare.
    score->text = "88";
    const engine::RectF r = score->GetComponent<engine::UIRect>()->PixelRect();
    const std::string dir = engine::testkit::MakeTempDir("ravlune-hud");
    struct Picture {
        std::vector<bool> white, pink;  // per pixel of the score's rectangle
    };
    // Takes a screenshot and sorts the pixels of the score's rectangle into white and pink. The
    // request comes before the step because the file is read right after that frame. A failed load
    // returns an empty picture.
    auto picture = [&](const std::string& name) {
        Picture pic;
        const std::string path = dir + "/" + name + ".png";
        engine::Engine::RequestScreenshot(path);
        w.Step(1);
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (!loaded) return pic;
        // Converted so that the bytes lie in the order red, green, blue, alpha whatever format the
        // file loaded as; the loop relies on 4 bytes per pixel.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
                // Rows are found through the pitch, which may be larger than the width times 4.
                const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
                // The shape added later has red 255, green about 64 and blue about 115: pink,
                // since red leads green by far more than 60, and not white.
                pic.white.push_back(p[0] > 225 && p[1] > 225 && p[2] > 225);
                pic.pink.push_back(p[0] > 120 && p[0] > p[1] + 60);
            }
        SDL_FreeSurface(rgba);
        return pic;
    };
    const Picture alone = picture("alone");
    const auto whiteCount = std::count(alone.white.begin(), alone.white.end(), true);
    // Fatal, because a score that is not drawn would make the comparison with the covered picture
    // meaningless.
    ASSERT_GT(whiteCount, 200) << "the score text is drawn";
    // A bright shape of the stage right under the score, with a drawing order above anything the
    // stage uses (blocks 10, flashes 60).
    auto* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float H = 960;
    // The rectangle counts y from the top, the camera from the bottom, hence the flip: a centre
    // 120 pixels down becomes 960 - 120 = 840.
    engine::Vec3 at = cam->ScreenToWorldPoint({r.x + r.w / 2, H - (r.y + r.h / 2), 10});
    engine::GameObject* shape = engine::World::CreateGameObject("Obstacle");
    // The converted x and y are kept, but the shape is placed at depth 0.
    shape->transform.SetPosition({at.x, at.y, 0});
    auto* drawn = shape->AddComponent<engine::ShapeRenderer>();
    drawn->size = {3, 1.2f};
    drawn->color = engine::Color{1.0f, 0.25f, 0.45f, 1.0f};
    drawn->sortingOrder = 1000;
    w.Step(1);
    const Picture covered = picture("covered");
    // With equal sizes, index i means the same pixel in both pictures, which the loop below
    // depends on.
    ASSERT_EQ(covered.white.size(), alone.white.size());
    // Proves that the shape really lies behind the score; if it were drawn elsewhere, the white
    // pixels would survive for the wrong reason.
    EXPECT_GT(std::count(covered.pink.begin(), covered.pink.end(), true), 1000) << "the blocks are there";
    std::size_t kept = 0;
    // Counts pixels that are white in both pictures, so white that appears in a new place does not
    // make up for a lost one.
    for (std::size_t i = 0; i < alone.white.size(); ++i) kept += alone.white[i] && covered.white[i];
    // A tenth may be lost, as the soft edges of the glyphs blend with what is behind them: of 500
    // white pixels more than 450 must remain.
    EXPECT_GT(kept, static_cast<std::size_t>(whiteCount) * 9 / 10) << "the score stays on top of the blocks";
    // After a failure the pictures stay on disk to be looked at.
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

// Both gameplay scenes carry the whole HUD, wired to the view, and no stand-in readout.
TEST(Hud, BothGameplayScenesWireEveryPart) {
    for (const char* scene : {"InGame", "CustomLevel"}) {
        SCOPED_TRACE(scene);
        StageOptions o;
        o.scene = scene;
        // Built inside the loop, so the first scene's world is gone before the second is loaded.
        StageWorld w(o);
        GameplayView* view = View();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->MainUICanvas);
        EXPECT_TRUE(view->Life);
        EXPECT_TRUE(view->DragToStart);
        EXPECT_TRUE(view->DamagedFlash);
        EXPECT_TRUE(view->PauseButton);
        EXPECT_TRUE(view->SongComplete);
        EXPECT_NE(view->ScoreText(), nullptr);
        EXPECT_NE(engine::World::FindObjectOfType<EndlessAnnoucement>(true), nullptr);
        EXPECT_NE(engine::World::FindObjectOfType<MessageView>(), nullptr);
        ProgressBar* bar = w.controller()->Progress.Get();
        // Fatal, as the star references are read through the bar on the next line.
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->lowStar && bar->midStar && bar->highStar);
        for (engine::UIText* t : engine::World::FindObjectsOfType<engine::UIText>())
            EXPECT_EQ(t->text.find("drag to start"), std::string::npos) << "the old readout is gone";
    }
}
