#pragma once
// Suns and moons for the themes' skies: a disc with a soft halo that fades out before the
// picture's edge, in one of a few styles.
#include <string>

enum class BodyKind {
    BandedSun,  // cut by thin bands of cloud across its lower half
    Crescent,
    FullMoon,  // with a few soft darker seas
};

struct CelestialBody {
    const char* colour;  // "#rrggbb"
    BodyKind kind;
    float x, y;    // centre, 0..1 of the picture
    float radius;  // fraction of the picture
};

bool WriteCelestial(const std::string& path, const CelestialBody& body, int size = 384);
