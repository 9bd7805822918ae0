#include "Studio.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Renderer.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "stage/player/CameraResponsive.h"

namespace shopart {

namespace {

using engine::Color;
using engine::Vec2;

Color Hex(const char* text) {
    Color c = Color::White();
    Color::FromHex(text, c);
    return c;
}

// A fresh, empty folder for the engine's stored settings; nothing of the player's is touched.
std::string MakeDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravlune-shopart-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Copies the drawn frame once it is asked for; registered after the graphics system, so it sees
// the finished frame.
class FrameGrab : public engine::System {
public:
    bool wanted = false;
    Picture picture;

    void Draw(engine::Painter& painter) override {
        if (!wanted) return;
        wanted = false;
        picture.width = painter.Width();
        picture.height = painter.Height();
        picture.rgba.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
        if (!painter.ReadPixels(picture.rgba)) picture = Picture{};
    }
};

// One headless engine for one picture: a fresh world, a fixed seed, a throw-away data folder.
class Session {
public:
    Session(int width, int height, const StudioOptions& options, std::string& error) {
        dataDir_ = MakeDataDir();
        if (dataDir_.empty()) {
            error = "cannot create a temporary data folder";
            return;
        }
        engine::EngineConfig c;
        c.headless = true;
        c.width = width;
        c.height = height;
        c.dataDir = dataDir_;
        c.resourceDir = options.resourceDir;
        c.seed = options.seed;
        c.seedGiven = true;
        c.audio = false;
        ok_ = engine::Engine::Init(c, error);
        if (!ok_) return;
        engine::Engine::ResetWorld();
        engine::Resources::ClearCache();
        engine::GraphicsSystem::Install();
        engine::Engine::AddSystem(&grab_);
    }
    ~Session() {
        if (ok_) {
            engine::Engine::RemoveSystem(&grab_);
            engine::Engine::Shutdown();
        }
        engine::Settings::Close();
        std::error_code ec;
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Ok() const { return ok_; }
    void Step() { engine::Engine::RunFrame(); }
    // Runs one more frame and keeps what it drew.
    Picture Capture() {
        grab_.wanted = true;
        engine::Engine::Headless()->RequestPicture();
        engine::Engine::RunFrame();
        return std::move(grab_.picture);
    }

private:
    std::string dataDir_;
    bool ok_ = false;
    FrameGrab grab_;
};

engine::Camera* AddCamera(float halfHeight, Color background) {
    engine::GameObject* go = engine::World::CreateGameObject("Main Camera");
    go->transform.localPosition = {0, 0, -10};
    auto* cam = go->AddComponent<engine::Camera>();
    cam->orthographicSize = halfHeight;
    cam->backgroundColor = background;
    return cam;
}

engine::ShapeRenderer* AddShape(const char* name, engine::ShapeKind kind, Vec2 size, Color color, int order) {
    engine::GameObject* go = engine::World::CreateGameObject(name);
    auto* shape = go->AddComponent<engine::ShapeRenderer>();
    shape->shape = kind;
    shape->size = size;
    shape->color = color;
    shape->sortingOrder = order;
    return shape;
}

engine::Prefab LoadItemTemplate(const Skin& item, std::string& error) {
    std::string why;
    engine::Prefab prefab = engine::Resources::LoadTemplate(item.Template, &why);
    if (!prefab) error = item.ID + ": template " + item.Template + " does not load: " + why;
    return prefab;
}

// Skin pictures: the view is kSkinView units across; the avatar ends its sweep a little right of
// and above the centre, so that it and the trail below-left of it sit in the middle of the panel.
constexpr float kSkinView = 2.1f;
constexpr Vec2 kAvatarRest{0.05f, 0.15f};
constexpr int kSkinFrames = 90;        // 1.5 s: trails have their full length, spins are under way
constexpr float kSweepSeconds = 0.5f;  // the last half second moves; before it the avatar waits
constexpr float kSweepSpeed = 1.3f;    // units a second to the right
constexpr float kSweepBend = 2.0f;     // the arc, as a finger curves a sideways drag

// Where the avatar is on frame `i` of kSkinFrames: a parabolic arc that arrives at `rest` on the
// last frame, still moving, so the trail shows the curve it drew.
Vec2 SweepPosition(int i, Vec2 rest = kAvatarRest) {
    const float t = std::max(-kSweepSeconds, static_cast<float>(i - kSkinFrames) / 60.0f);
    return {rest.x + kSweepSpeed * t, rest.y + kSweepBend * t * t};
}

// Places a skin's template under a moving "Avatar" object and runs the sweep to its end.
bool SweepAvatar(Session& session, const Skin& item, const engine::Prefab& prefab, Vec2 rest,
                 std::string& error) {
    engine::GameObject* avatar = engine::World::CreateGameObject("Avatar");
    avatar->transform.localPosition = {SweepPosition(0, rest).x, SweepPosition(0, rest).y, 0};
    engine::GameObject* look =
        engine::World::Instantiate(prefab, std::nullopt, std::nullopt, &avatar->transform);
    if (!look) {
        error = item.ID + ": template " + item.Template + " could not be placed";
        return false;
    }
    look->transform.localPosition = {0, 0, 0};
    for (int i = 1; i <= kSkinFrames; ++i) {
        const Vec2 p = SweepPosition(i, rest);
        avatar->transform.localPosition = {p.x, p.y, 0};
        session.Step();
    }
    return true;
}

// The frame drawn last, shrunk to the picture's size and made opaque.
std::optional<Picture> FinishedFrame(Session& session, const Skin& item, int factor, std::string& error) {
    Picture frame = session.Capture();
    if (!frame.Valid()) {
        error = item.ID + ": the frame could not be read";
        return std::nullopt;
    }
    Picture picture = Shrink(frame, factor);
    MakeOpaque(picture);
    return picture;
}

}  // namespace

std::optional<Picture> PhotographSkin(const Skin& item, const StudioOptions& options, std::string& error) {
    const int factor = std::max(1, options.supersample);
    const int size = kSkinSize * factor;
    Session session(size, size, options, error);
    if (!session.Ok()) return std::nullopt;
    engine::Prefab prefab = LoadItemTemplate(item, error);
    if (!prefab) return std::nullopt;

    // The camera clears to the panel's colour; the rounded outline is cut out of the finished
    // picture, so the edge is exact whatever the avatar draws near it.
    AddCamera(kSkinView / 2, Hex("#150f33"));
    AddShape("Light", engine::ShapeKind::Glow, {kSkinView * 0.92f, kSkinView * 0.92f}, Hex("#5a4cc038"),
             -199);

    if (!SweepAvatar(session, item, prefab, kAvatarRest, error)) return std::nullopt;
    std::optional<Picture> picture = FinishedFrame(session, item, factor, error);
    if (!picture) return std::nullopt;
    PanelCut cut;
    cut.margin = kSkinSize * 0.015f;
    cut.radius = kSkinSize * 0.165f;
    cut.rimWidth = 1.5f;
    CutPanel(*picture, cut);
    return picture;
}

std::optional<Picture> PhotographIcon(const Skin& item, int size, const IconLook& look,
                                      const StudioOptions& options, std::string& error) {
    const int factor = std::max(1, options.supersample);
    Session session(size * factor, size * factor, options, error);
    if (!session.Ok()) return std::nullopt;
    engine::Prefab prefab = LoadItemTemplate(item, error);
    if (!prefab) return std::nullopt;

    // A closer view than the shop's, so the dot still reads at 64 pixels; the stage's own
    // gradient behind it and a soft light around where the avatar comes to rest.
    constexpr float kIconView = 1.75f;
    constexpr Vec2 kIconRest{0.12f, 0.14f};
    AddCamera(kIconView / 2, look.bottom);
    engine::GameObject* sky = engine::World::CreateGameObject("Sky");
    auto* gradient = sky->AddComponent<engine::GradientBackground>();
    gradient->top = look.top;
    gradient->bottom = look.bottom;
    gradient->sortingOrder = -200;
    engine::ShapeRenderer* light =
        AddShape("Light", engine::ShapeKind::Glow, {kIconView, kIconView}, Hex("#7a6cff30"), -199);
    light->transform().localPosition = {kIconRest.x, kIconRest.y, 0};
    if (!SweepAvatar(session, item, prefab, kIconRest, error)) return std::nullopt;
    std::optional<Picture> picture = FinishedFrame(session, item, factor, error);
    if (!picture) return std::nullopt;
    // Icon themes leave a little air around a square icon; the rim stays a pixel wide at every size.
    PanelCut cut;
    cut.margin = size * 0.04f;
    cut.radius = size * 0.2f;
    cut.rimWidth = std::max(1.0f, size / 170.0f);
    cut.rim[3] = 56;
    CutPanel(*picture, cut);
    return picture;
}

std::optional<Picture> PhotographTheme(const Skin& item, const StudioOptions& options, std::string& error) {
    const int factor = std::max(1, options.supersample);
    const int width = kThemeWidth * factor, height = kThemeHeight * factor;
    Session session(width, height, options, error);
    if (!session.Ok()) return std::nullopt;
    engine::Prefab prefab = LoadItemTemplate(item, error);
    if (!prefab) return std::nullopt;

    // The stage's own framing and clear colour; the theme fills the view in front of it.
    AddCamera(CameraResponsive::HalfHeightFor(width, height), Hex("#05060f"));
    if (!engine::World::Instantiate(prefab)) {
        error = item.ID + ": template " + item.Template + " could not be placed";
        return std::nullopt;
    }
    // 2.5 s: the first palette has eased in (1 s) and the layers have been fitted to the view.
    for (int i = 0; i < 150; ++i) session.Step();
    return FinishedFrame(session, item, factor, error);
}

}  // namespace shopart
