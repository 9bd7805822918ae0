/*
 * Finds the notifier program once, at construction, and starts a new process for each
 * notification. Show asks Available first, which looks for the session bus anew on each call where
 * one is required, then spawns the program and leaves a detached thread to collect its exit
 * status.
 */
#include "notifications/DesktopNotifier.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace sdk::notifications {

namespace {

bool IsExecutable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& program) {
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return IsExecutable(program) ? program : "";
    const char* pathEnv = std::getenv("PATH");
    std::stringstream dirs(pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry traditionally means the current folder; skipping it keeps the lookup
        // from depending on where the game was started.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        if (IsExecutable(candidate)) return candidate;
    }
    return "";
}

}  // namespace

bool SessionBusRuns() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A set address is enough; whether a bus answers there is not tested.
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    return std::filesystem::is_socket(std::string(runtime) + "/bus", ec);
}

// path_ is computed from options_, not from the moved-from parameter, so options_ must stay
// declared before path_.
DesktopNotifier::DesktopNotifier(DesktopNotifierOptions options)
    : options_(std::move(options)), path_(FindProgram(options_.program)) {}

bool DesktopNotifier::Available() const {
    return !path_.empty() && (!options_.requireSessionBus || SessionBusRuns());
}

bool DesktopNotifier::Show(const std::string& title, const std::string& text) const {
    if (!Available()) return false;
    std::string appName = "--app-name=" + options_.appName;
    std::vector<std::string> args = {path_, appName, "--", title, text};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change or go away before the
    // spawn; the null pointer added next ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped on the side, so a slow notification service never holds up the frame.
    std::thread([pid] {
        // An ended child stays a zombie until it is waited for. The loop repeats a wait that a
        // signal interrupted.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace sdk::notifications
