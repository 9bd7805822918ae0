#pragma once
// Fonts per pixel size and rendered strings as textures, least recently used dropped first.
// Strings are rendered once in white and tinted when drawn, so a colour change costs nothing.
#include <SDL_render.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.h"

namespace engine::render {

class TextCache {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    TextCache(SDL_Renderer* renderer, std::string fontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of `utf8` at `pixelSize`, rendering it on a miss; nullptr for empty text or
    // when the font cannot be used. Valid until the next call.
    const Texture* Get(std::string_view utf8, int pixelSize, TextAlign align,
                       FontStyle style = FontStyle::Regular);
    // Size the text would take, without creating a texture for single-line text.
    Vec2 Measure(std::string_view utf8, int pixelSize, FontStyle style = FontStyle::Regular);
    void SetBoldFont(std::string path);
    // Drops every rendered string (they are rendered again when next drawn).
    void DropTextures();

    TextCacheStats Stats() const;
    void SetLimits(std::size_t maxEntries, std::size_t maxBytes);

    // Pixel sizes are whole numbers in this range; anything else is clamped into it.
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 512;
    static int ToPixelSize(float size);

private:
    struct Key {
        std::string_view text;  // points into the owning Entry
        int size = 0;
        int align = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Entry {
        std::string text;
        int size = 0;
        int align = 0;
        Texture texture;
        std::size_t bytes = 0;
    };
    struct Font {
        int size = 0;
        TTF_Font* font = nullptr;
        std::uint64_t lastUse = 0;
    };
    // One font file, read into memory once and opened per pixel size from those bytes.
    struct Face {
        std::string path;
        bool optional = false;  // a guessed bold sibling: missing is no error
        std::vector<unsigned char> data;
        bool failed = false;
        std::vector<Font> fonts;
    };

    TTF_Font* FontFor(int pixelSize, FontStyle style);
    bool LoadFontData(Face& face);
    void CloseFonts(Face& face);
    void Evict();

    SDL_Renderer* renderer_;
    Face faces_[2];  // by FontStyle
    bool ttfReady_ = false;
    std::uint64_t useClock_ = 0;

    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
    std::size_t maxEntries_ = 256;
    std::size_t maxBytes_ = 32u << 20;
    std::uint64_t hits_ = 0, misses_ = 0;
    std::string scratch_;
};

}  // namespace engine::render
