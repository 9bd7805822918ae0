#pragma once
// Checks once per run, on a worker thread, that the analytics package can work here; the result
// reaches the main thread through the main-thread queue. Analytics waits for it (FirebaseService).
#include <memory>
#include <thread>

#include "analytics/DependencyCheck.h"
#include "engine/core/World.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

class GoogleServiceChecker : public engine::Component, public IStartup {
    ENGINE_COMPONENT(GoogleServiceChecker)
public:
    ~GoogleServiceChecker() override;

    // Starts the check of the data folder (once; later calls do nothing).
    void Startup() override;
    void OnDestroy() override;

    // Main thread. UnavailableOther until the check has finished.
    sdk::analytics::DependencyStatus DependencyStatus() const { return state_->status; }
    bool IsFinishedChecking() const { return state_->finished; }

    bool started = false;

private:
    struct State {
        sdk::analytics::DependencyStatus status = sdk::analytics::DependencyStatus::UnavailableOther;
        bool finished = false;
    };
    void JoinWorker();

    // Shared with the queued completion, which may run after this component is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
};

}  // namespace Lumetra::Quillon::Core
