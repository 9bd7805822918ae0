/*
 * Decides whether the events file can be opened in the data folder, creating both as needed, and
 * reports the result as a status. The asynchronous form runs the same check on a new thread and
 * passes the status to the callback there.
 */
#include "analytics/DependencyCheck.h"

#include <filesystem>
#include <fstream>

#include "analytics/Analytics.h"

namespace sdk::analytics {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "UnavailableOther";
}

DependencyStatus CheckAndFixDependencies(const std::string& dataFolder) {
    namespace fs = std::filesystem;
    if (dataFolder.empty()) return DependencyStatus::UnavailableInvalid;
    std::error_code ec;
    // The error is not examined here, because the directory test that follows decides: a folder
    // that already exists passes, and a path that is a plain file does not.
    fs::create_directories(dataFolder, ec);
    if (!fs::is_directory(dataFolder, ec)) return DependencyStatus::UnavailablePermission;
    // Opening for append creates the file if needed and never changes what it holds.
    std::ofstream probe(EventsFilePath(dataFolder), std::ios::app | std::ios::binary);
    return probe.is_open() ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
}

std::thread CheckAndFixDependenciesAsync(std::string dataFolder, std::function<void(DependencyStatus)> done) {
    // The thread owns its folder and callback, so the caller's arguments need not outlive this
    // call.
    return std::thread([folder = std::move(dataFolder), done = std::move(done)] {
        DependencyStatus status = DependencyStatus::UnavailableOther;
        // An exception leaving a thread function would end the program, so a throwing check
        // becomes UnavailableOther. The callback runs outside this block and must not throw.
        try {
            status = CheckAndFixDependencies(folder);
        } catch (...) {
            status = DependencyStatus::UnavailableOther;
        }
        if (done) done(status);
    });
}

}  // namespace sdk::analytics
