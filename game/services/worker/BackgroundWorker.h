#pragma once
// Runs one piece of work on a background thread and hands its outcome back to the main loop. The
// owner calls Update() once a frame; the completion handlers run inside that call, never on the
// worker thread.
//
//     BackgroundWorker worker;
//     worker.AddDoWork([](DoWorkEventArgs& e) { e.Result = Scan(); });
//     worker.AddRunWorkerCompleted([](BackgroundWorker&, const RunWorkerCompletedEventArgs& e) { ... });
//     worker.RunWorkerAsync();
//     each frame: worker.Update();
//
// The hand-over is one atomic pointer: the thread stores its finished arguments with release
// order as its last action, Update() loads them with acquire order, so everything the work wrote
// is visible to the completion handlers. No lock is held across it.
#include <any>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Backend::Threading {

// What the work receives. `Result` is what the work hands back: it travels with the arguments, so
// the work never needs to write into its owner (which may be gone when the thread ends).
class DoWorkEventArgs {
public:
    DoWorkEventArgs(std::any argument, std::function<bool()> canceled)
        : Argument(std::move(argument)), canceled_(std::move(canceled)) {}
    std::any Argument;
    std::any Result;
    std::exception_ptr Error;
    // True once the run should stop early (its worker was destroyed); long work checks it.
    bool IsCanceled() const { return canceled_ && canceled_(); }

private:
    std::function<bool()> canceled_;
};

struct RunWorkerCompletedEventArgs {
    RunWorkerCompletedEventArgs(std::any result, std::exception_ptr error, bool canceled)
        : Result(std::move(result)), Error(std::move(error)), IsCanceled(canceled) {}
    std::any Result;
    std::exception_ptr Error;
    bool IsCanceled = false;
    // The error's text ("" when there is none).
    std::string ErrorMessage() const;
};

class BackgroundWorker {
public:
    // The work runs on the worker thread and gets no sender: the worker may be destroyed while its
    // thread still runs, so the thread touches only its own arguments.
    using DoWorkEventHandler = std::function<void(DoWorkEventArgs& e)>;
    using RunWorkerCompletedEventHandler =
        std::function<void(BackgroundWorker& sender, const RunWorkerCompletedEventArgs& e)>;
    using HandlerId = int;

    static constexpr const char* kAlreadyRunning = "Background Worker is already running";

    BackgroundWorker() = default;
    // Does not wait for a running thread: the run is asked to stop (IsCanceled) and its thread ends
    // by itself, keeping its own state alive until then.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Subscribing and unsubscribing, safe from any thread; the id removes the handler again.
    HandlerId AddDoWork(DoWorkEventHandler handler);
    void RemoveDoWork(HandlerId id);
    HandlerId AddRunWorkerCompleted(RunWorkerCompletedEventHandler handler);
    void RemoveRunWorkerCompleted(HandlerId id);

    // Starts a run on a new thread named "tBgW<thread id>". Throws std::logic_error with
    // kAlreadyRunning while a run is registered (running, or finished and not yet delivered).
    void RunWorkerAsync(std::any argument = {});
    // Main loop, once a frame: delivers a finished run's completion, then the worker is idle again.
    void Update();

    // True from RunWorkerAsync() until Update() has delivered the completion.
    bool IsBusy() const { return run_ != nullptr; }

private:
    struct Run;
    template <class H>
    struct Handlers {
        std::mutex mutex;
        std::vector<std::pair<HandlerId, H>> list;
        HandlerId next = 1;
        HandlerId Add(H h);
        void Remove(HandlerId id);
        std::vector<H> Snapshot();
    };

    Handlers<DoWorkEventHandler> doWork_;
    Handlers<RunWorkerCompletedEventHandler> completed_;
    std::shared_ptr<Run> run_;  // the registered run; shared with its thread
};

}  // namespace Backend::Threading
