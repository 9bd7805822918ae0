// Message boxes as a player meets them: the buttons of each kind, one answer half a second after a
// press, the shared callback slot, the waiting notice of an ad, and the scene-hosted notice.
#include <gtest/gtest.h>

#include <optional>

#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"
#include "screens/messagebox/AdWaiting.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"

using namespace engine;

namespace {
// These tests run on small fixture scenes instead of the shipped resources, so a change to the
// game's own scenes does not reach them.
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    o.audio = false;
    return o;
}

// The harness is a member, so it is built before the constructor body loads any scene. Root goes
// first, then Screen is added on top and made active, which leaves both loaded while a box is
// open.
struct Boxes {
    testkit::Harness h{Options()};
    Boxes() {
        EXPECT_EQ(SceneManager::LoadSceneNow("Root"), "");
        EXPECT_EQ(SceneManager::LoadSceneNow("Screen", LoadSceneMode::Additive), "");
        SceneManager::SetActiveScene(SceneManager::GetSceneByName("Screen"));
    }
    MessageBoxManager& manager() { return *MessageBoxManager::Instance(); }
    // Calls the click handler directly after checking that the button is visible. A failed
    // assertion leaves just this helper, so the calling test carries on with its next line.
    static void Press(const Ref<GameObject>& button) {
        ASSERT_TRUE(button && button->activeInHierarchy());
        button->GetComponent<UIButton>()->onClick();
    }
    // Counts live references, not the length of the list, because a destroyed box can leave an
    // empty reference behind in it.
    int Shown() {
        int n = 0;
        for (auto& r : manager().loadedMsgBoxes) n += r ? 1 : 0;
        return n;
    }
};
}  // namespace

TEST(MessageBox, EachKindShowsItsButtonsWithTheTexts) {
    struct Case {
        // YesNoCancel shows just the OK button, despite its name. Mask and NoButton show none, so
        // such a box has to be closed by code, as the loop does for all of them.
        MessageBoxType type;
        bool ok, no, ad;
    } cases[] = {
        {MessageBoxType::Mask, false, false, false},     {MessageBoxType::OkButton, true, false, false},
        {MessageBoxType::YesNo, true, true, false},      {MessageBoxType::YesNoCancel, true, false, false},
        {MessageBoxType::NoButton, false, false, false}, {MessageBoxType::AdYesNo, false, true, true},
    };
    Boxes b;
    for (const Case& c : cases) {
        MessageBoxUI* box = b.manager().Open("Unlock Song", "Unlock this song for 50 gems?", c.type, nullptr);
        ASSERT_NE(box, nullptr);
        b.h.Step();  // a dialog fills itself in when it first runs
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(box->Title->text, "Unlock Song");
        EXPECT_EQ(box->Content->text, "Unlock this song for 50 gems?");
        EXPECT_EQ(box->OkButton->activeSelf(), c.ok);
        EXPECT_EQ(box->NoButton->activeSelf(), c.no);
        EXPECT_EQ(box->OkAdButton->activeSelf(), c.ad);
        // All kinds share one manager, so a count of 1 also shows that the box of the previous
        // case is gone.
        EXPECT_EQ(b.Shown(), 1);
        b.manager().Close(box);
        // 40 steps are about 0.67 s, enough to pass the half second a box takes to go.
        b.h.Step(40);
        EXPECT_EQ(b.Shown(), 0) << "a closed dialog goes";
    }
}

TEST(MessageBox, AnAnswerArrivesHalfASecondAfterThePressAndOnlyOnce) {
    struct Case {
        MessageBoxType type;
        const char* button;
        MessageBoxResult expected;
    } cases[] = {
        {MessageBoxType::YesNo, "No", MessageBoxResult::No},
        {MessageBoxType::YesNo, "Ok", MessageBoxResult::Ok},
        {MessageBoxType::AdYesNo, "Ad", MessageBoxResult::Ok},
    };
    for (const Case& c : cases) {
        Boxes b;
        // A list instead of a single value, so that a second answer would show up as a size of 2.
        std::vector<MessageBoxResult> answers;
        MessageBoxUI* box = b.manager().Open("Unlock Theme", "Watch an ad?", c.type,
                                             [&](MessageBoxResult r) { answers.push_back(r); });
        b.h.Step();
        // The button is looked up after the first step and by name, since the box exists only at
        // run time. "Ad" is the fallback, and it must give the same Ok result as the plain button.
        Ref<GameObject> button = std::string(c.button) == "No"   ? box->NoButton
                                 : std::string(c.button) == "Ok" ? box->OkButton
                                                                 : box->OkAdButton;
        Boxes::Press(button);
        // Press() requires an active button, so this also shows that the box stays visible while
        // it closes. The press must not add a second answer or restart the delay.
        Boxes::Press(button);  // a second press while it closes
        b.h.Step(27);          // 0.45 s
        EXPECT_TRUE(answers.empty()) << c.button;
        // 27 + 6 = 33 steps, or 0.55 s, so the answer has to fall between 0.45 s and 0.55 s after
        // the press.
        b.h.Step(6);
        ASSERT_EQ(answers.size(), 1u) << c.button;
        EXPECT_EQ(answers[0], c.expected);
        EXPECT_EQ(GameContext::State()->MessageResult, c.expected);
    }
}

TEST(MessageBox, ALaterBoxTakesOverThePendingCallbackButKeepsItsOwnTexts) {
    Boxes b;
    std::optional<MessageBoxResult> first, second;
    MessageBoxUI* earlier =
        b.manager().Open("Not enough gem", "", MessageBoxType::YesNo, [&](MessageBoxResult r) { first = r; });
    // Opened before any step has run, so the first box has not yet filled itself in. Its texts
    // must therefore not come from whatever the shared slot holds by the time it does.
    b.manager().Open("Error", "", MessageBoxType::OkButton, [&](MessageBoxResult r) { second = r; });
    b.h.Step();
    EXPECT_EQ(b.Shown(), 2);
    EXPECT_EQ(earlier->Title->text, "Not enough gem");
    Boxes::Press(earlier->NoButton);
    b.h.Step(40);
    EXPECT_FALSE(first);
    // The optional must hold a value to compare equal, so this checks both that the later callback
    // ran and that it got No.
    EXPECT_EQ(second, MessageBoxResult::No) << "the earlier dialog's answer goes to the later callback";
}

TEST(MessageBox, TheAdWaitingNoticeHasNoButtonAndGoesWithoutCallingBack) {
    Boxes b;
    bool called = false;
    // Puts a callback into the shared slot that must never run: the waiting notice opened next
    // replaces it with none.
    b.manager().Open("Unlock Skin", "", MessageBoxType::YesNo, [&](MessageBoxResult) { called = true; });
    AdWaiting waiting;
    waiting.WaitForAdReadyPopup();
    b.h.Step();
    ASSERT_TRUE(waiting.popup);
    EXPECT_EQ(waiting.popup->Title->text, "Loading Ad");
    EXPECT_EQ(waiting.popup->Content->text, "♪ ♫ Please wait ♪ ♫");
    for (const auto& button : {waiting.popup->OkButton, waiting.popup->NoButton, waiting.popup->OkAdButton})
        EXPECT_FALSE(button->activeSelf());
    waiting.WaitForAdReadyClose();
    // 33 steps are 0.55 s, just past the half second the notice takes to disappear. The popup
    // reference then reads as empty because its object was destroyed.
    b.h.Step(33);
    EXPECT_FALSE(waiting.popup) << "removed 0.5 s after";
    EXPECT_FALSE(called) << "the waiting notice emptied the slot";

    waiting.OnRewardedAdFailed();
    b.h.Step();
    // New boxes are added at the end of the list, so the last one is the error box and not the
    // question still open from the start.
    MessageBoxUI* error = b.manager().loadedMsgBoxes.back().Get();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Title->text, "Error");
    EXPECT_EQ(error->Content->text,
              "No Ads available. Please check your internet connection or try again later.");
    EXPECT_TRUE(error->OkButton->activeSelf());
}

TEST(MessageBox, ABoxOverAStoppedGameStillAnswers) {
    Boxes b;
    std::optional<MessageBoxResult> answer;
    MessageBoxUI* box =
        b.manager().Open("Failed", "", MessageBoxType::OkButton, [&](MessageBoxResult r) { answer = r; });
    b.h.Step();
    // With the time scale at 0 scaled game time stands still, so the half-second delay has to run
    // on unscaled time or the answer would never come.
    Time::SetTimeScale(0);
    Boxes::Press(box->OkButton);
    b.h.Step(40);
    // The scale is set through a static call, so it is put back to 1 instead of being left at 0.
    Time::SetTimeScale(1);
    EXPECT_EQ(answer, MessageBoxResult::Ok);
}

TEST(MessageBox, TheSceneHostedNoticeCallsNoLeftoverCallbackAndLeavesWithItsScene) {
    Boxes b;
    int earlierAnswers = 0;
    MessageBoxUI* question = b.manager().Open("Unlock Song", "", MessageBoxType::YesNo,
                                              [&](MessageBoxResult) { ++earlierAnswers; });
    b.h.Step();
    Boxes::Press(question->OkButton);
    // Lets the question answer and disappear, so that the search by type below can find no box but
    // the notice.
    b.h.Step(40);
    ASSERT_EQ(earlierAnswers, 1);
    // The catalogue's way: fill the slot itself, empty the callback, load the scene on top.
    GameState* state = GameContext::State();
    state->MessageBox = {"Failed", "An error occurred while syncing data", MessageBoxType::OkButton};
    // A callback still in the slot would be called by the notice's button and raise the count to
    // 2.
    state->OnResultReceived = nullptr;
    SceneManager::LoadSceneAsync("OkMessage", LoadSceneMode::Additive);
    b.h.Step(2);
    ASSERT_TRUE(SceneManager::GetSceneByName("OkMessage").isLoaded());
    MessageBoxUI* notice = World::FindObjectOfType<MessageBoxUI>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Title->text, "Failed");
    EXPECT_EQ(notice->Content->text, "An error occurred while syncing data");
    Boxes::Press(notice->OkButton);
    b.h.Step(40);
    EXPECT_EQ(earlierAnswers, 1) << "no leftover callback is called";
    // The notice lives in a scene of its own, so answering it must unload that scene, and the box
    // has to go with it.
    EXPECT_FALSE(SceneManager::GetSceneByName("OkMessage").isLoaded());
    EXPECT_EQ(World::FindObjectOfType<MessageBoxUI>(), nullptr);
}
