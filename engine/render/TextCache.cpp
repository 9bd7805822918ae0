/*
 * Turns strings into white textures and keeps them for later draws. Get looks a string up in
 * index_; a hit moves its entry to the front of entries_, while a miss takes a font from FontFor,
 * renders and uploads the text, then lets Evict trim the list from the back. FontFor opens pixel
 * sizes from bytes that LoadFontData reads once, and bold falls back to the regular face. The keys
 * in index_ view text owned by entries_, so both must change together, with bytes_ kept in step.
 */
#include "TextCache.h"

#include <SDL_rwops.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Log.h"

namespace engine::render {

namespace {
constexpr std::size_t kMaxFonts = 16;  // distinct pixel sizes kept open
constexpr SDL_Color kWhite{255, 255, 255, 255};

// Multi-line alignments are stored as 1 to 3 and single lines as 0, so bit 4 is free: bold centred
// lines give 2 | 16 = 18.
constexpr int kBoldBit = 1 << 4;  // in Key::align, above the alignment codes

bool IsMultiline(std::string_view s) { return s.find('\n') != std::string_view::npos; }

int WrappedAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Left:
            break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}
}  // namespace

// Hashes the characters, not the address, so a key viewing the caller's text finds one viewing an
// Entry. The multiplier spreads small sizes over the high bits.
std::size_t TextCache::KeyHash::operator()(const Key& k) const noexcept {
    const std::size_t h = std::hash<std::string_view>{}(k.text);
    return h ^ (static_cast<std::size_t>(k.size) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::size_t>(k.align);
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath) : renderer_(renderer) {
    const std::string_view ext = ".ttf";
    if (fontPath.size() > ext.size() &&
        fontPath.compare(fontPath.size() - ext.size(), ext.size(), ext) == 0) {
        // "fonts/A.ttf" gives "fonts/A-Bold.ttf". Any other ending leaves the bold path empty,
        // which LoadFontData refuses, so bold uses the regular face.
        faces_[1].path = fontPath.substr(0, fontPath.size() - ext.size()) + "-Bold.ttf";
        faces_[1].optional = true;
    }
    faces_[0].path = std::move(fontPath);
    // TTF keeps a count of its users, so every painter can start and stop it independently.
    if (TTF_Init() == 0) {
        ttfReady_ = true;
    } else {
        log::Error(std::string("[Painter] text is unavailable: ") + TTF_GetError());
    }
}

// Textures belong to renderer_, so the cache must go before the renderer does. Fonts have to be
// closed before TTF_Quit.
TextCache::~TextCache() {
    for (Entry& e : entries_) SDL_DestroyTexture(e.texture.texture);
    for (Face& face : faces_) CloseFonts(face);
    if (ttfReady_) TTF_Quit();
}

// Open fonts still read from face.data, so close them before that buffer is replaced.
void TextCache::CloseFonts(Face& face) {
    for (Font& f : face.fonts) TTF_CloseFont(f.font);
    face.fonts.clear();
}

void TextCache::SetBoldFont(std::string path) {
    Face& bold = faces_[1];
    CloseFonts(bold);
    // A fresh Face also resets the failed flag, so the new path is tried. It is not optional: a
    // missing file is logged as an error.
    bold = Face{std::move(path), false, {}, false, {}};
    // Strings already rendered in bold were made with the old font.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->align & kBoldBit) {
            // The index goes first, because its key views the text that erasing the entry frees.
            index_.erase(Key{it->text, it->size, it->align});
            bytes_ -= it->bytes;
            SDL_DestroyTexture(it->texture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Clamping comes before rounding, so infinity never reaches lround: 0.4 gives 1, 17.5 gives 18 and
// 600 gives 512.
int TextCache::ToPixelSize(float size) {
    if (!(size >= kMinPixelSize)) return kMinPixelSize;  // also catches NaN
    if (size >= kMaxPixelSize) return kMaxPixelSize;
    return static_cast<int>(std::lround(size));
}

bool TextCache::LoadFontData(Face& face) {
    if (!face.data.empty()) return true;
    if (face.failed || !ttfReady_ || face.path.empty()) return false;
    SDL_RWops* rw = SDL_RWFromFile(face.path.c_str(), "rb");
    // A file that won't open counts as size -1, so it shares the failure branch below with empty
    // files and short reads.
    const Sint64 size = rw ? SDL_RWsize(rw) : -1;
    if (size > 0) {
        face.data.resize(static_cast<std::size_t>(size));
        if (SDL_RWread(rw, face.data.data(), 1, face.data.size()) != face.data.size()) face.data.clear();
    }
    if (rw) SDL_RWclose(rw);
    if (face.data.empty()) {
        face.failed = true;  // one line, not one per frame
        if (face.optional)
            log::Debug("[Painter] no bold font at '" + face.path + "'; bold text uses the regular one");
        else
            log::Error("[Painter] cannot read font '" + face.path + "'; text will not be drawn");
        return false;
    }
    return true;
}

// The returned font stays owned by the face and may be closed when a later call opens another
// size.
TTF_Font* TextCache::FontFor(int pixelSize, FontStyle style) {
    Face& face = faces_[style == FontStyle::Bold ? 1 : 0];
    ++useClock_;
    for (Font& f : face.fonts) {
        if (f.size == pixelSize) {
            f.lastUse = useClock_;
            return f.font;
        }
    }
    if (!LoadFontData(face))
        return style == FontStyle::Bold ? FontFor(pixelSize, FontStyle::Regular) : nullptr;
    // Every size opens the same bytes in memory, so a new size never touches the disk.
    SDL_RWops* rw = SDL_RWFromConstMem(face.data.data(), static_cast<int>(face.data.size()));
    // The 1 hands rw to SDL_ttf, which closes it even when opening fails.
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        // With failed set and no data, LoadFontData refuses this face from now on, so the error is
        // not logged every frame.
        face.failed = true;
        face.data.clear();
        log::Error("[Painter] cannot open font '" + face.path + "': " + TTF_GetError());
        return style == FontStyle::Bold ? FontFor(pixelSize, FontStyle::Regular) : nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // Room is made only after the new size has opened, so a failed open costs no working font.
    if (face.fonts.size() >= kMaxFonts) {
        auto oldest = std::min_element(face.fonts.begin(), face.fonts.end(),
                                       [](const Font& a, const Font& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        face.fonts.erase(oldest);
    }
    face.fonts.push_back({pixelSize, font, useClock_});
    return font;
}

const TextCache::Texture* TextCache::Get(std::string_view utf8, int pixelSize, TextAlign align,
                                         FontStyle style) {
    // TTF reads NUL-terminated text, so anything after a NUL would never be drawn.
    utf8 = utf8.substr(0, utf8.find('\0'));
    if (utf8.empty()) return nullptr;
    const bool multiline = IsMultiline(utf8);
    // Alignment changes the picture only for several lines.
    const int variant = (multiline ? WrappedAlign(align) + 1 : 0) | (style == FontStyle::Bold ? kBoldBit : 0);
    const Key key{utf8, pixelSize, variant};
    if (auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        // splice relinks the node without moving it, so the iterator in index_ and the address of
        // its texture stay valid.
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->texture;
    }

    TTF_Font* font = FontFor(pixelSize, style);
    if (!font) return nullptr;
    ++misses_;
    // The view need not end in a NUL, so the text is copied into a string that does.
    scratch_.assign(utf8);
    SDL_Surface* surface = nullptr;
    if (multiline) {
        // Alignment is a setting of the shared font, so an earlier call may have left another one.
        // A wrap width of 0 breaks lines only at newlines.
        TTF_SetFontWrappedAlign(font, WrappedAlign(align));
        surface = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), kWhite, 0);
    } else {
        surface = TTF_RenderUTF8_Blended(font, scratch_.c_str(), kWhite);
    }
    // Failures are not cached: the same text is tried again at the next call.
    if (!surface) {
        log::Warning(std::string("[Painter] cannot render text: ") + TTF_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        log::Warning(std::string("[Painter] cannot upload text: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    // The size is counted at four bytes a pixel: 200 x 40 adds 32000 to bytes_.
    entries_.push_front(Entry{std::string(utf8),
                              pixelSize,
                              key.align,
                              {texture, w, h},
                              static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4});
    Entry& e = entries_.front();
    // The key must view e.text, which stays put in its list node; the caller's text may be gone
    // after this call.
    index_.emplace(Key{e.text, e.size, e.align}, entries_.begin());
    bytes_ += e.bytes;
    Evict();
    return &entries_.front().texture;
}

void TextCache::Evict() {
    // The newest entry always stays, even when it alone exceeds the budget.
    while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
        Entry& last = entries_.back();
        index_.erase(Key{last.text, last.size, last.align});
        bytes_ -= last.bytes;
        SDL_DestroyTexture(last.texture.texture);
        entries_.pop_back();
    }
}

// The font is fetched before the empty check because empty text still has a line's height. Several
// lines are rendered through Get, which caches them and counts in the statistics.
Vec2 TextCache::Measure(std::string_view utf8, int pixelSize, FontStyle style) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    TTF_Font* font = FontFor(pixelSize, style);
    if (!font) return {};
    if (utf8.empty()) return {0, static_cast<float>(TTF_FontHeight(font))};
    if (IsMultiline(utf8)) {
        const Texture* t = Get(utf8, pixelSize, TextAlign::Left, style);
        return t ? Vec2{static_cast<float>(t->width), static_cast<float>(t->height)} : Vec2{};
    }
    scratch_.assign(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

void TextCache::DropTextures() {
    for (Entry& e : entries_) SDL_DestroyTexture(e.texture.texture);
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

TextCacheStats TextCache::Stats() const { return {entries_.size(), bytes_, hits_, misses_}; }

void TextCache::SetLimits(std::size_t maxEntries, std::size_t maxBytes) {
    // Evict keeps one entry in any case, so a limit of 0 becomes 1.
    maxEntries_ = std::max<std::size_t>(maxEntries, 1);
    maxBytes_ = maxBytes;
    Evict();
}

}  // namespace engine::render
