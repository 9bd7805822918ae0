// Whether the analytics package can work on this device: its event store (a file in the data
// folder) must be writable. The check creates the folder where it is missing ("fix") and runs on
// a worker thread, as the package's native check does on a phone.
#pragma once
#include <functional>
#include <string>
#include <thread>

namespace sdk::analytics {

enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdating = 5,
    UnavailableUpdateRequired = 6,
    UnavailableOther = 7,
};

// "Available", "UnavailablePermission", ...
const char* DependencyStatusName(DependencyStatus status);

// The check itself, on the calling thread.
DependencyStatus CheckAndFixDependencies(const std::string& dataFolder);

// Runs the check on a new thread and calls `done` there with the result. The caller owns the
// thread and joins it.
std::thread CheckAndFixDependenciesAsync(std::string dataFolder, std::function<void(DependencyStatus)> done);

}  // namespace sdk::analytics
