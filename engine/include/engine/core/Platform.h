#pragma once
// What the game asks of the device: data folder, screen, frame rate, vibration, web pages, the
// running platform's code, graphics quality and memory. The loop connects it to its back end.
#include <functional>
#include <string>

namespace engine {

// Platform codes, as the services layer compares them.
enum class PlatformCode : int {
    Any = -1,
    MacDevelopment = 0,
    WindowsDevelopment = 7,
    IOSDevice = 8,
    AndroidDevice = 11,
    LinuxDesktop = 13,
};

class Platform {
public:
    static const std::string& PersistentDataPath();  // no trailing separator
    static void SetPersistentDataPath(std::string path);
    // $XDG_DATA_HOME/ravlune, else ~/.local/share/ravlune.
    static std::string DefaultDataPath();

    static PlatformCode Code();
    static void SetCode(PlatformCode code);  // tests pretend to be another device

    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);

    static void Vibrate();
    static bool OpenURL(const std::string& url);
    static void SetDeviceHooks(std::function<void(int)> vibrate,
                               std::function<bool(const std::string&)> openUrl);

    // Graphics quality levels of the engine (0 = fastest ... 2 = best) and graphics memory in MB.
    static int QualityLevel();
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static int GraphicsMemorySize();
    static void SetGraphicsMemorySize(int megabytes);

    // True while the whole application runs without a window (headless).
    static bool IsHeadless();
    static void SetHeadless(bool headless);
};

}  // namespace engine
