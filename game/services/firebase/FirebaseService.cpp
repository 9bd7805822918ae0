/*
 * Starts a coroutine that holds a service back until the shared dependency check has ended, then
 * calls the derived class's SetEnable.
 */
#include "services/firebase/FirebaseService.h"

#include "services/core/Bootstrap.h"
#include "services/core/Development.h"
#include "services/firebase/GoogleServiceChecker.h"

namespace Lumetra::Quillon::Core {

void FirebaseService::Startup() { StartCoroutine(WaitForDependencyCheck()); }

engine::Routine FirebaseService::WaitForDependencyCheck() {
    engine::Ref<GoogleServiceChecker> checker = Bootstrap::GetService<GoogleServiceChecker>();
    if (!checker) {
        Development::Log("No dependency check is running; " + Type().name + " stays off", LogType::Warning);
        co_return;
    }
    // A checker destroyed during the wait also ends it; the test below then leaves the service
    // off.
    co_await engine::WaitUntil([checker] { return !checker || checker->IsFinishedChecking(); });
    if (checker && checker->DependencyStatus() == sdk::analytics::DependencyStatus::Available)
        SetEnable(true);
}

}  // namespace Lumetra::Quillon::Core
