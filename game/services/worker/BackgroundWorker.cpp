#include "services/worker/BackgroundWorker.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace Backend::Threading {

// The state of one run, shared by the worker and its thread so that either may go first.
struct BackgroundWorker::Run {
    std::atomic<DoWorkEventArgs*> published{nullptr};
    std::atomic<bool> canceled{false};
    ~Run() { delete published.load(std::memory_order_acquire); }
};

template <class H>
BackgroundWorker::HandlerId BackgroundWorker::Handlers<H>::Add(H h) {
    std::lock_guard lock(mutex);
    list.emplace_back(next, std::move(h));
    return next++;
}

template <class H>
void BackgroundWorker::Handlers<H>::Remove(HandlerId id) {
    std::lock_guard lock(mutex);
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

template <class H>
std::vector<H> BackgroundWorker::Handlers<H>::Snapshot() {
    std::lock_guard lock(mutex);
    std::vector<H> out;
    out.reserve(list.size());
    for (const auto& entry : list) out.push_back(entry.second);
    return out;
}

std::string RunWorkerCompletedEventArgs::ErrorMessage() const {
    if (!Error) return {};
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown error";
    }
}

BackgroundWorker::~BackgroundWorker() {
    if (run_) run_->canceled.store(true, std::memory_order_relaxed);
}

BackgroundWorker::HandlerId BackgroundWorker::AddDoWork(DoWorkEventHandler handler) {
    return doWork_.Add(std::move(handler));
}
void BackgroundWorker::RemoveDoWork(HandlerId id) { doWork_.Remove(id); }
BackgroundWorker::HandlerId BackgroundWorker::AddRunWorkerCompleted(RunWorkerCompletedEventHandler handler) {
    return completed_.Add(std::move(handler));
}
void BackgroundWorker::RemoveRunWorkerCompleted(HandlerId id) { completed_.Remove(id); }

void BackgroundWorker::RunWorkerAsync(std::any argument) {
    if (run_) throw std::logic_error(kAlreadyRunning);
    auto run = std::make_shared<Run>();
    std::vector<DoWorkEventHandler> work = doWork_.Snapshot();
    std::thread thread([run, work = std::move(work), argument = std::move(argument)]() mutable {
        const std::string name = "tBgW" + std::to_string(::syscall(SYS_gettid));
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        // With no work subscribed nothing is published: the run never completes.
        if (work.empty()) return;
        // The run owns the arguments, so the flag outlives every call of the reader.
        std::atomic<bool>* canceled = &run->canceled;
        auto* args = new DoWorkEventArgs(std::move(argument),
                                         [canceled] { return canceled->load(std::memory_order_relaxed); });
        if (!args->IsCanceled()) {
            try {
                for (auto& handler : work) handler(*args);
            } catch (...) {
                args->Error = std::current_exception();
            }
        }
        run->published.store(args, std::memory_order_release);
    });
    // A background thread: it does not keep the program alive and nobody waits for it.
    thread.detach();
    run_ = std::move(run);
}

void BackgroundWorker::Update() {
    if (!run_) return;
    DoWorkEventArgs* args = run_->published.load(std::memory_order_acquire);
    if (!args) return;
    // Idle again before the handlers run, so a handler may start the next run.
    std::shared_ptr<Run> finished = std::move(run_);
    run_.reset();
    RunWorkerCompletedEventArgs completed(std::move(args->Result), args->Error, args->IsCanceled());
    for (auto& handler : completed_.Snapshot()) handler(*this, completed);
}

}  // namespace Backend::Threading
