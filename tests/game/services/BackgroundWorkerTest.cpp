// The background worker: work on its own thread, completion only through the owner's Update on the
// owner's thread, one run at a time, errors delivered rather than thrown, and a worker that may be
// destroyed while its thread still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/testing/Harness.h"
#include "services/worker/BackgroundWorker.h"

using Backend::Threading::BackgroundWorker;
using Backend::Threading::DoWorkEventArgs;
using Backend::Threading::RunWorkerCompletedEventArgs;
using engine::testkit::kWorkerDeadline;
using engine::testkit::WaitFor;

namespace {

// Calls Update until the completion came or the deadline passed.
bool DeliverWithin(BackgroundWorker& worker, const std::atomic<int>& completions, int expected) {
    return WaitFor(
        [&] {
            worker.Update();
            // At least the expected number is enough to stop polling. A surplus completion is then
            // caught by the caller's exact check instead of running into the deadline.
            return completions.load() >= expected;
        },
        kWorkerDeadline);
}

}  // namespace

TEST(BackgroundWorker, DeliversTheWorksResultOnlyThroughUpdateOnTheOwnersThread) {
    BackgroundWorker worker;
    std::atomic<bool> workEnded{false};
    std::thread::id workThread;
    worker.AddDoWork([&](DoWorkEventArgs& e) {
        workThread = std::this_thread::get_id();
        // Plain (non-atomic) data written by the work must be visible to the completion.
        e.Result = std::vector<std::string>(1000, std::any_cast<std::string>(e.Argument));
        // Set last, after the result and the thread id are written, so a thread that sees it true
        // knows the work has nothing left to do.
        workEnded = true;
    });
    std::atomic<int> completions{0};
    std::thread::id completionThread;
    std::vector<std::string> received;
    // Starts as true, so the check for false at the end passes only if the completion wrote it.
    bool canceled = true;
    worker.AddRunWorkerCompleted([&](BackgroundWorker& sender, const RunWorkerCompletedEventArgs& e) {
        EXPECT_EQ(&sender, &worker);
        completionThread = std::this_thread::get_id();
        received = std::any_cast<std::vector<std::string>>(e.Result);
        canceled = e.IsCanceled;
        EXPECT_FALSE(e.Error);
        ++completions;
    });

    worker.RunWorkerAsync(std::string("song.mp3"));
    // The worker is busy from the moment of the call, whether or not its thread has begun the
    // work.
    EXPECT_TRUE(worker.IsBusy());
    ASSERT_TRUE(WaitFor([&] { return workEnded.load(); }));
    // Finished but not polled: nothing is delivered by the thread itself, and it stays busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(worker.IsBusy());

    ASSERT_TRUE(DeliverWithin(worker, completions, 1));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(worker.IsBusy());
    EXPECT_NE(workThread, std::this_thread::get_id()) << "the work ran on the worker thread";
    EXPECT_EQ(completionThread, std::this_thread::get_id()) << "the completion ran in Update";
    ASSERT_EQ(received.size(), 1000u);
    EXPECT_EQ(received.back(), "song.mp3");
    EXPECT_FALSE(canceled);
    // One more poll after the delivery must find nothing to hand over.
    worker.Update();
    EXPECT_EQ(completions, 1) << "delivered once";
}

TEST(BackgroundWorker, RunsAgainAfterEachDeliveryAndRefusesToStartWhileARunIsRegistered) {
    BackgroundWorker worker;
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    worker.AddDoWork([&](DoWorkEventArgs& e) {
        // Counted before the work blocks, so the test can wait until the run is really under way
        // before it tries a second start.
        ++started;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        e.Result = std::any_cast<int>(e.Argument) * 10;
    });
    std::atomic<int> completions{0};
    std::vector<int> results;
    worker.AddRunWorkerCompleted([&](BackgroundWorker&, const RunWorkerCompletedEventArgs& e) {
        results.push_back(std::any_cast<int>(e.Result));
        ++completions;
    });

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // The flag is still true from the pass before. Unless it is reset, the second run would
        // not block and could end before the refused start is tried.
        release = false;
        worker.RunWorkerAsync(run);
        ASSERT_TRUE(WaitFor([&] { return started.load() == run; }));
        try {
            // If this start were accepted, its argument would add 990 to the results, which the
            // final comparison would also catch.
            worker.RunWorkerAsync(99);
            ADD_FAILURE() << "a second start while running was accepted";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Background Worker is already running");
        }
        release = true;
        // Finished, not yet delivered: still refused.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Delivery frees the worker, not the end of the work, so a start between the two throws as
        // well.
        EXPECT_THROW(worker.RunWorkerAsync(99), std::logic_error);
        // The counter is not reset between passes, so the number expected is that of the run.
        ASSERT_TRUE(DeliverWithin(worker, completions, run));
    }
    EXPECT_EQ(results, (std::vector<int>{10, 20}));
    EXPECT_EQ(started, 2) << "the refused starts ran nothing";
}

TEST(BackgroundWorker, AnErrorOfTheWorkArrivesAsTheCompletionsError) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        {"std::exception", [] { throw std::runtime_error("the folder vanished"); }, "the folder vanished"},
        {"anything else", [] { throw 42; }, "an unknown error"},
    };
    // An exception derived from std::exception keeps its own text. A thrown int has none, so the
    // completion reports a fixed message instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundWorker worker;
        worker.AddDoWork([&](DoWorkEventArgs&) { c.fail(); });
        std::atomic<int> completions{0};
        std::string message;
        // Both flags start at the opposite of what is expected, so a completion that leaves them
        // untouched cannot pass.
        bool canceled = true, hasResult = true;
        worker.AddRunWorkerCompleted([&](BackgroundWorker&, const RunWorkerCompletedEventArgs& e) {
            message = e.ErrorMessage();
            canceled = e.IsCanceled;
            hasResult = e.Result.has_value();
            ++completions;
        });
        worker.RunWorkerAsync();
        // Update must hand the error over as data. If it threw the work's exception again, the
        // outer assertion would fail.
        ASSERT_NO_THROW(ASSERT_TRUE(DeliverWithin(worker, completions, 1)));
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(canceled);
        EXPECT_FALSE(hasResult);
        EXPECT_FALSE(worker.IsBusy());
    }
}

TEST(BackgroundWorker, WithoutWorkARunNeverCompletes) {
    BackgroundWorker worker;
    int completions = 0;
    worker.AddRunWorkerCompleted(
        [&](BackgroundWorker&, const RunWorkerCompletedEventArgs&) { ++completions; });
    worker.RunWorkerAsync();
    // That something never happens can only be checked for a limited time: here fifty polls, about
    // a millisecond apart.
    for (int i = 0; i < 50; ++i) {
        worker.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completions, 0);
    // With no completion to end it, the run stays registered and the worker goes on reporting
    // busy.
    EXPECT_TRUE(worker.IsBusy());
}

TEST(BackgroundWorker, AWorkerDestroyedMidRunLetsItsThreadEndSafelyAndAsksTheWorkToStop) {
    // The flags are shared and the work captures them by value, because its thread outlives the
    // worker and could outlive this test too. References to locals could then point at a stack
    // frame that is gone.
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    auto running = std::make_shared<std::atomic<bool>>(false);
    {
        BackgroundWorker worker;
        worker.AddDoWork([stopped, running](DoWorkEventArgs& e) {
            *running = true;
            while (!e.IsCanceled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The arguments must stay usable after the worker is destroyed, since the work still
            // writes its result into them here.
            e.Result = std::string("partial");
            *stopped = true;
        });
        worker.AddRunWorkerCompleted([](BackgroundWorker&, const RunWorkerCompletedEventArgs&) {
            ADD_FAILURE() << "a destroyed worker delivered";
        });
        worker.RunWorkerAsync();
        // Waiting for the work to enter its loop makes sure that the end of this block destroys
        // the worker in the middle of a run.
        ASSERT_TRUE(WaitFor([&] { return running->load(); }));
    }
    // Nothing here asks for a cancel. The loop ends only because destroying the worker makes
    // IsCanceled return true.
    EXPECT_TRUE(WaitFor([&] { return stopped->load(); })) << "the work saw that its worker is gone";
}
