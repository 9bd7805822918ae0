/*
 * Runs the dependency check on a worker thread and publishes its result through the main-thread
 * queue. Status and finished flag are both written and read on the main thread, so they need no
 * lock.
 */
#include "services/firebase/GoogleServiceChecker.h"

#include "engine/core/Platform.h"
#include "services/core/Development.h"
#include "services/core/DoOnMainThread.h"

namespace Lumetra::Quillon::Core {

GoogleServiceChecker::~GoogleServiceChecker() { JoinWorker(); }

void GoogleServiceChecker::Startup() {
    if (started) return;
    started = true;
    // The queued completion holds only a weak reference, so a result that arrives after the
    // component is gone is dropped.
    std::weak_ptr<State> target = state_;
    worker_ = sdk::analytics::CheckAndFixDependenciesAsync(
        engine::Platform::PersistentDataPath(), [target](sdk::analytics::DependencyStatus status) {
            // On the worker: hand the result to the main thread, where it is read.
            DoOnMainThread::QueueOnMainThread([target, status] {
                auto state = target.lock();
                if (!state) return;
                state->status = status;
                state->finished = true;
                if (status != sdk::analytics::DependencyStatus::Available)
                    Development::Log(std::string("Could not resolve all Firebase dependencies: ") +
                                         sdk::analytics::DependencyStatusName(status),
                                     LogType::Error);
            });
        });
}

void GoogleServiceChecker::OnDestroy() { JoinWorker(); }

void GoogleServiceChecker::JoinWorker() {
    // Called from OnDestroy and again from the destructor; the test makes the second call
    // harmless. Destroying a thread that is still joinable would end the program.
    if (worker_.joinable()) worker_.join();
}

}  // namespace Lumetra::Quillon::Core
