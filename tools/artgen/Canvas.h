#pragma once
// An RGBA picture in floats (straight alpha) that the painters composite into, and its PNG file.
// Start a picture filled with its main colour at alpha 0: stretched pictures are filtered, and
// transparent pixels of another colour would bleed a fringe into the edges.
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// "#rrggbb" or "#rrggbbaa".
Rgba Hex(const char* hex);
Rgba Mix(Rgba x, Rgba y, float t);

class Canvas {
public:
    Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    // Source-over: `c` with its alpha times `coverage` laid over what is there.
    void Over(int x, int y, Rgba c, float coverage);
    void Fill(Rgba c);
    bool WritePng(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Rgba> px_;
};
