// Shows a delivered reminder on a desktop through the freedesktop notification service, by
// running `notify-send` when it is installed and a session bus runs. Title and text travel as
// separate arguments (never through a shell), after "--", so no text can act as an option.
// Without the program or a bus it shows nothing and says so; it never fails the caller.
#pragma once
#include <string>

namespace sdk::notifications {

struct DesktopNotifierOptions {
    // The program to run; a bare name is looked up in PATH. Empty: never show anything.
    std::string program = "notify-send";
    std::string appName = "Ravlune";
    // Only run the program when a session bus is there (DBUS_SESSION_BUS_ADDRESS, or the bus
    // socket in XDG_RUNTIME_DIR); without one the service cannot run.
    bool requireSessionBus = true;
};

class DesktopNotifier {
public:
    explicit DesktopNotifier(DesktopNotifierOptions options);
    // Whether Show would run the program (it exists and, where asked, a bus runs).
    bool Available() const;
    // Starts the program and does not wait for it; false when it is unavailable or cannot start.
    bool Show(const std::string& title, const std::string& text) const;
    // The program's full path, empty when it was not found.
    const std::string& ProgramPath() const { return path_; }

private:
    DesktopNotifierOptions options_;
    std::string path_;
};

bool SessionBusRuns();

}  // namespace sdk::notifications
