// Timed routines: every wait kind, time scale 0, and stopping with the owner.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Time.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {
testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    return o;
}

// Takes the wait as a function pointer so that one routine serves several wait kinds. It has no
// end of its own and runs until it is stopped from outside.
Routine Count(int* counter, detail::WaitAwaiter (*wait)()) {
    while (true) {
        // The wait comes before the count, so starting the routine adds nothing and the counter
        // equals the number of times it was resumed.
        co_await wait();
        ++*counter;
    }
}

Routine AfterGameSeconds(float s, bool* done) {
    co_await WaitForSeconds(s);
    *done = true;
}

Routine AfterRealSeconds(float s, bool* done) {
    co_await WaitForSecondsRealtime(s);
    *done = true;
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child start");
    co_await NextFrame();
    log->push_back("child end");
}

Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent start");
    // Awaiting a routine starts it at once and runs it to its first wait; the parent goes on in
    // the same frame in which the child finishes.
    co_await Child(log);
    log->push_back("parent end");
}

GameObject* MakeHost(enginetest::Host** host) {
    GameObject* go = World::CreateGameObject("Host");
    *host = go->AddComponent<enginetest::Host>();
    return go;
}
}  // namespace

TEST(Routines, FrameStepAndEndOfFrameWaitsResumeOncePerFrame) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    MakeHost(&host);
    int frames = 0, steps = 0, ends = 0;
    host->StartCoroutine(Count(&frames, &NextFrame));
    host->StartCoroutine(Count(&steps, &WaitForFixedUpdate));
    host->StartCoroutine(Count(&ends, &WaitForEndOfFrame));
    h.Step(10);
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(steps, 10) << "one physics step per 1/60 s frame";
    EXPECT_EQ(ends, 10);
}

TEST(Routines, TimeScaleZeroStopsGameTimeAndStepsButNotRealTime) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    MakeHost(&host);
    bool game = false, real = false;
    int steps = 0;
    host->StartCoroutine(AfterGameSeconds(0.5f, &game));
    host->StartCoroutine(AfterRealSeconds(0.5f, &real));
    host->StartCoroutine(Count(&steps, &WaitForFixedUpdate));
    Time::SetTimeScale(0);
    // 60 frames are one second of real time, well past the 0.5 s real wait, while game time does
    // not move at all.
    h.Step(60);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    EXPECT_EQ(steps, 0);
    Time::SetTimeScale(1);
    // At 1/60 s a frame, 30 frames make exactly 0.5 s of game time; the extra one absorbs
    // rounding. The wait has to begin from nothing here, because the 60 frames at scale 0 added
    // nothing to it.
    h.Step(31);
    EXPECT_TRUE(game);
    EXPECT_EQ(steps, 31);
}

TEST(Routines, GameSecondsFollowTheTimeScale) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    MakeHost(&host);
    bool done = false;
    Time::SetTimeScale(2);
    host->StartCoroutine(AfterGameSeconds(1.0f, &done));
    // At scale 2, 29 frames give about 0.97 s of game time and 31 give about 1.03 s, so the 1 s
    // wait must end between the two checks.
    h.Step(29);
    EXPECT_FALSE(done);
    h.Step(2);
    EXPECT_TRUE(done) << "1 s of game time passes in 0.5 s at scale 2";
    Time::SetTimeScale(1);
}

TEST(Routines, ConditionWaitsAndNestedRoutines) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    MakeHost(&host);
    bool flag = false, done = false;
    // The flags are passed as parameters because a coroutine keeps copies of its parameters.
    // Captures would live in the lambda object, a temporary that is gone after this statement
    // while the routine is still waiting.
    host->StartCoroutine([](bool* f, bool* d) -> Routine {
        co_await WaitUntil([f] { return *f; });
        *d = true;
    }(&flag, &done));
    h.Step(5);
    EXPECT_FALSE(done);
    flag = true;
    h.Step();
    EXPECT_TRUE(done);

    std::vector<std::string> log;
    host->StartCoroutine(Parent(&log));
    // No frame has been stepped yet: StartCoroutine itself runs the routine, and the child it
    // awaits, up to the first wait.
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST(Routines, StopWithTheirComponentOrWhenTheObjectIsDeactivated) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    GameObject* go = MakeHost(&host);
    int a = 0;
    host->StartCoroutine(Count(&a, &NextFrame));
    h.Step(3);
    go->SetActive(false);
    h.Step(3);
    EXPECT_EQ(a, 3) << "deactivating the object stops its routines";
    go->SetActive(true);
    // A counter of its own, so that the second routine is measured apart from the one stopped
    // above.
    int b = 0;
    host->StartCoroutine(Count(&b, &NextFrame));
    h.Step(2);
    World::Destroy(go);
    // Two frames before the destroy and the first of these three make 3; the other two must add
    // nothing.
    h.Step(3);
    EXPECT_EQ(b, 3) << "the frame of the destroy still runs, then it stops";
    EXPECT_EQ(World::ObjectCount(), 0u);
}

TEST(Routines, StartingOnAnInactiveObjectIsRefused) {
    testkit::Harness h(Options());
    enginetest::Host* host;
    GameObject* go = MakeHost(&host);
    go->SetActive(false);
    int n = 0;
    // An id of 0 means that nothing was started.
    EXPECT_EQ(host->StartCoroutine(Count(&n, &NextFrame)), 0u);
    h.Step(2);
    EXPECT_EQ(n, 0);
}
