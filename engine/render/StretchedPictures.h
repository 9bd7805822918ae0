#pragma once
// Pictures stretched far past the screen (a sky or a horizon band from a few texels), for the
// software renderer: SDL scales such a picture whole into temporary surfaces at every draw, even
// where it lands off the screen (a 2606 px square sky took 28-40 ms a frame at 1080 x 1920). A
// picture drawn at the same place, size and tint two frames running is kept as the part of it
// that shows, already scaled and tinted, and blended unscaled from then on.
#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace engine::render {

class StretchedPictures {
public:
    // Smaller pictures cost little to draw as they are.
    static constexpr std::int64_t kMinPixels = 256 * 256;
    static constexpr std::size_t kMaxPictures = 12;
    static constexpr std::int64_t kMaxBytes = 64ll << 20;

    explicit StretchedPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~StretchedPictures() { Clear(); }
    StretchedPictures(const StretchedPictures&) = delete;
    StretchedPictures& operator=(const StretchedPictures&) = delete;

    // Called once a frame, before drawing.
    void NextFrame() { ++frame_; }
    // Draws `texture` (its colour and alpha modulation already set) over `dst` from what is kept,
    // and returns true; false when the caller must draw it itself: not stretched, first sight of
    // this draw, or nothing could be made. `output` is the area drawn into, at one to one.
    bool Draw(std::uint32_t id, SDL_Texture* texture, const SDL_Rect& dst, SDL_Color tint,
              const SDL_Rect& output);
    void Clear();

private:
    struct Picture {
        std::uint32_t id;
        SDL_Rect dst, shown;
        std::uint32_t tint;
        SDL_Texture* texture;  // null while only seen
        std::uint64_t lastFrame;
    };
    SDL_Texture* Make(SDL_Texture* source, const SDL_Rect& dst, const SDL_Rect& shown);
    void MakeRoom(std::int64_t bytes);

    SDL_Renderer* renderer_;
    std::vector<Picture> pictures_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine::render
