// Where the music browser starts on a desktop: the music folder named in the user's
// user-dirs.dirs, read only when it is a small regular file, else the home folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "core/GameConfig.h"
#include "engine/testing/Harness.h"

namespace fs = std::filesystem;

TEST(GameConfig, TheMusicFolderComesOnlyFromASmallRegularSettingsFile) {
    const std::string home = engine::testkit::MakeTempDir();
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_MUSIC_DIR");
    enum class Kind { Settings, Folder, Fifo, Huge, Absent };
    const struct {
        Kind kind;
        std::string folder;
    } cases[] = {
        {Kind::Settings, home + "/Tunes"},
        {Kind::Folder, home},
        {Kind::Fifo, home},
        {Kind::Huge, home},
        {Kind::Absent, home},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string config = home + "/config" + std::to_string(n++);
        fs::create_directories(config);
        const std::string file = config + "/user-dirs.dirs";
        switch (c.kind) {
            case Kind::Settings:
                std::ofstream(file) << "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
                break;
            case Kind::Folder:
                fs::create_directories(file);
                break;
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
                break;
            case Kind::Huge:
                std::ofstream(file) << "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
                fs::resize_file(file, 1u << 30);  // sparse: no disk used
                break;
            case Kind::Absent:
                break;
        }
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        auto found = std::async(std::launch::async, [] { return GameConfig::DesktopMusicFolder(); });
        if (found.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // blocked opening the FIFO: give it a writer so the test can end, and fail
            const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            found.wait();
            ADD_FAILURE() << file << ": reading the settings did not return";
            continue;
        }
        EXPECT_EQ(found.get(), c.folder) << file;
    }
    fs::remove_all(home);
}
