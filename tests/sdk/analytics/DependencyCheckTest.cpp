// The dependency check: the event store must be writable; it runs on a worker thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "TestFolder.h"
#include "analytics/Analytics.h"
#include "analytics/DependencyCheck.h"

using namespace sdk::analytics;

// Two missing levels, a and b, have to be created in one call. The second half shows that probing
// an existing events file for writing must not truncate or add to it.
TEST(DependencyCheck, AMissingFolderIsCreatedAndExistingEventsAreKept) {
    TestFolder dir;
    std::string nested = dir.path + "/a/b";
    EXPECT_EQ(CheckAndFixDependencies(nested), DependencyStatus::Available);
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    std::ofstream(EventsFilePath(dir.path)) << "{\"event\":\"old\"}\n";
    EXPECT_EQ(CheckAndFixDependencies(dir.path), DependencyStatus::Available);
    EXPECT_EQ(ReadLines(EventsFilePath(dir.path)), std::vector<std::string>{"{\"event\":\"old\"}"});
}

TEST(DependencyCheck, AnUnusableFolderIsReported) {
    TestFolder dir;
    std::string file = dir.File("plain-file");
    EXPECT_EQ(CheckAndFixDependencies(file), DependencyStatus::UnavailablePermission);
    // A folder cannot be created beneath a regular file, and this gives the same status as the
    // file itself. An empty path is told apart as invalid.
    EXPECT_EQ(CheckAndFixDependencies(file + "/below"), DependencyStatus::UnavailablePermission);
    EXPECT_EQ(CheckAndFixDependencies(""), DependencyStatus::UnavailableInvalid);
    // The data folder itself is usable here, so the check has to go as far as opening the events
    // file to notice the problem.
    std::filesystem::create_directories(EventsFilePath(dir.path));  // the events file is a folder
    EXPECT_EQ(CheckAndFixDependencies(dir.path), DependencyStatus::UnavailablePermission);
}

TEST(DependencyCheck, CompletesOnAWorkerThread) {
    TestFolder dir;
    std::promise<std::pair<DependencyStatus, std::thread::id>> result;
    // The callback captures `result` by reference, so the worker must be joined before the promise
    // goes out of scope. A promise accepts one value only: a second callback would throw on the
    // worker.
    std::thread worker = CheckAndFixDependenciesAsync(dir.path, [&](DependencyStatus s) {
        result.set_value({s, std::this_thread::get_id()});
    });
    auto [status, thread] = result.get_future().get();
    worker.join();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(DependencyCheck, StatusNames) {
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::Available), "Available");
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailablePermission), "UnavailablePermission");
    EXPECT_STREQ(DependencyStatusName(DependencyStatus::UnavailableOther), "UnavailableOther");
    // The number is pinned as well as the name, so renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(DependencyStatus::UnavailableOther), 7);
}
