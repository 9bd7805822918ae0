// Showing a reminder on the desktop: the program gets title and text as plain arguments, and a
// missing program or session bus shows nothing without failing anyone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "notifications/LocalNotifications.h"

using namespace sdk::notifications;

namespace {

// Declared first in each test, so that it is destroyed, and the folder deleted, after the notifier
// or service that uses it.
struct Folder {
    std::string path = engine::testkit::MakeTempDir("ravlune-desktop");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A stand-in for notify-send that writes each argument on its own line, then a last line "end".
std::string RecordingProgram(const std::string& folder) {
    const std::string program = folder + "/record-args";
    // The script collects its output in args.txt.tmp and renames it at the end, so args.txt exists
    // only once it is complete and a test can wait for it to appear. The stream is a temporary
    // that closes at the end of this statement; a file still open for writing could not be
    // executed.
    std::ofstream(program)
        << "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\nfor a in \"$@\"; do printf '%s\\n' "
           "\"$a\" >> \"$out.tmp\"; done\necho end >> \"$out.tmp\"\nmv \"$out.tmp\" \"$out\"\n";
    ::chmod(program.c_str(), 0755);
    return program;
}

std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    // Splits at line breaks, so an argument containing one would come back as several entries.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(DesktopNotifier, PassesTitleAndTextAsPlainArguments) {
    Folder folder;
    DesktopNotifierOptions o;
    o.program = RecordingProgram(folder.path);
    // The recording script needs no session bus, so the test also runs on a machine that has none.
    o.requireSessionBus = false;
    DesktopNotifier notifier(o);
    ASSERT_TRUE(notifier.Available());

    // The title begins like an option, so without the "--" before it a program could read it as
    // one. The touch commands, the semicolon and the backticks would take effect only if a shell
    // interpreted the strings.
    const std::string title = "--urgency=critical $(touch " + folder.path + "/pwned)";
    const std::string text = "a; touch " + folder.path + "/pwned2 `id`";
    ASSERT_TRUE(notifier.Show(title, text));
    const std::string out = folder.path + "/args.txt";
    // The program runs as a separate process, so its output is waited for, not expected as soon as
    // Show returns.
    ASSERT_TRUE(engine::testkit::WaitFor([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"--app-name=Ravlune", "--", title, text, "end"}));
    // Either file would exist if a touch command had been run instead of being passed on as text.
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/pwned2"));
}

TEST(DesktopNotifier, WithoutProgramOrBusNothingIsShownAndDeliveryGoesOn) {
    Folder folder;
    struct Case {
        const char* what;
        std::string program;
        bool requireBus;
        bool busEnv;
    };
    // The first two cases fail for want of a program, with the bus check off. The third has a
    // program that works but asks for a bus that is not there.
    const Case cases[] = {
        {"no such program", folder.path + "/missing-notify-send", false, true},
        {"no program configured", "", false, true},
        {"program but no session bus", RecordingProgram(folder.path), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Copied because the pointer from getenv may no longer be valid once the environment is
        // changed below.
        const std::string savedBus = oldBus ? oldBus : "";
        const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
        const std::string savedRuntime = oldRuntime ? oldRuntime : "";
        if (!c.busEnv) {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
            ::setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);  // holds no bus socket
        }
        LocalNotificationsOptions options;
        options.dataFolder = folder.path;
        options.desktop.program = c.program;
        options.desktop.requireSessionBus = c.requireBus;
        // Created after the environment has been changed, so it meets the missing bus whether it
        // looks at construction or later.
        LocalNotifications service(options);
        EXPECT_FALSE(service.Desktop().Available());
        EXPECT_FALSE(service.Desktop().Show("t", "x"));
        service.RegisterNotificationChannel({"c", "C", "d"});
        Notification n;
        n.title = "due";
        n.fireTime = Clock::now();
        const int id = service.SendNotification(n, "c");
        int received = 0;
        service.OnNotificationReceived([&](int, const Notification&) { ++received; });
        // The return value, the handler and the status must all report a delivery although Show
        // has just returned false: the desktop display is an extra, not a condition.
        EXPECT_EQ(service.DeliverDue(Clock::now()), 1);
        EXPECT_EQ(received, 1);
        EXPECT_EQ(service.CheckScheduledNotificationStatus(id), NotificationStatus::Delivered);
        // Puts the environment back for later cases and tests. The checks above are EXPECTs, which
        // carry on after a failure, so this point is still reached. A variable that was empty
        // before ends up unset.
        if (!c.busEnv) {
            if (!savedBus.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
            if (savedRuntime.empty())
                ::unsetenv("XDG_RUNTIME_DIR");
            else
                ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        }
    }
    // Of the three cases, only the last has a program that could have written this file.
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/args.txt"));
}
