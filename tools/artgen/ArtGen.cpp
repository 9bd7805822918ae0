// artgen: draws the stage's pictures into resources/Textures: the flash shapes that bullets and
// warnings show, and the layers of the picture themes. Deterministic: the committed PNGs are
// what it writes.
//
//     artgen --out resources/Textures
#include <filesystem>
#include <string>

#include "Celestial.h"
#include "FlashShapes.h"
#include "PaperDunes.h"
#include "SkyAndSea.h"

int main(int argc, char** argv) {
    std::string out = "resources/Textures";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out") out = argv[i + 1];
    bool ok = WriteFlashShapes(out);
    ok = WritePaperDunes(out) && ok;
    ok = WriteReef(out) && ok;
    ok = WriteAurora(out) && ok;
    // The full moon over Midnight Mountains.
    std::error_code ec;
    std::filesystem::create_directories(out + "/Night", ec);
    ok =
        WriteCelestial(out + "/Night/Moon.png", {"#f2ecff", BodyKind::FullMoon, 0.5f, 0.5f, 0.2f}, 256) && ok;
    return ok ? 0 : 1;
}
