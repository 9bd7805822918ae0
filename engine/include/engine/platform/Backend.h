#pragma once
// The platform seam: a window back end on SDL2 and a headless one with the same loop.
// The loop asks the back end for input events, for a painter to draw a frame, and for time.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Painter.h"

namespace engine {

struct InputEvent {
    enum class Kind {
        PointerDown,  // a touch began (mouse button 1 down counts as touch id 0)
        PointerMove,
        PointerUp,
        KeyDown,  // `key` holds the SDL keycode
        BackKey,  // Escape or the Android back key
        Quit,     // window closed
        Resized,  // new pixel size in `position`
        Pause,    // application sent to the background
        Resume,
    };
    Kind kind = Kind::PointerMove;
    int pointerId = 0;
    Vec2 position;  // pixels, origin top-left
    int key = 0;
};

struct BackendOptions {
    int width = 540;
    int height = 960;
    std::string title = "Ravlune";
    std::string fontPath;  // TrueType font for text
    bool vsync = true;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsHeadless() const = 0;
    // Appends what happened since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Starts drawing a frame. Headless back ends return nullptr unless a picture was asked for
    // with RequestPicture(), so frames that nobody looks at cost no drawing.
    virtual Painter* BeginFrame() = 0;
    virtual void EndFrame() = 0;  // presents (window) or keeps the picture (headless)
    virtual void RequestPicture() = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual void Vibrate(int milliseconds) = 0;
    virtual bool OpenUrl(const std::string& url) = 0;
};

// A resizable window. Returns nullptr and fills `error` when no display can be opened.
std::unique_ptr<Backend> CreateWindowBackend(const BackendOptions& options, std::string& error);

// No window and no video driver; input comes from PushEvent.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const BackendOptions& options);
    ~HeadlessBackend() override;
    void PushEvent(const InputEvent& e);  // scripted input, delivered at the next PollEvents
    bool IsHeadless() const override { return true; }
    void PollEvents(std::vector<InputEvent>& out) override;
    Painter* BeginFrame() override;
    void EndFrame() override;
    void RequestPicture() override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    void Vibrate(int milliseconds) override;
    bool OpenUrl(const std::string& url) override;
    int VibrationCount() const;  // for tests
    const std::vector<std::string>& OpenedUrls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when SDL can open a video display here (a DISPLAY or WAYLAND_DISPLAY is set and answers).
bool DisplayAvailable();

}  // namespace engine
