// sfxgen [OUTPUT_DIR]: writes every effect as <id>.wav (48 kHz mono, 16-bit) into OUTPUT_DIR,
// by default the game's resources/Audio/Sfx.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Effects.h"
#include "engine/audio/WavFile.h"

// Renders the effects in table order at kRate and writes each to its own WAV file, in the folder
// given as first argument or the default one. A failed write is reported and counted but does not
// stop the effects after it. The exit code is 1 if at least one write failed, so a calling script
// can notice.
int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Sfx";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const sfxgen::Effect& e : sfxgen::Effects()) {
        engine::audio::AudioClip clip{std::string(e.id), 1, sfxgen::kRate, e.render(sfxgen::kRate)};
        const std::string path = (dir / (std::string(e.id) + ".wav")).string();
        std::string error;
        if (!engine::audio::WriteWavFile(path, clip, error)) {
            std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-24s %5.2f s  %s\n", std::string(e.id).c_str(), clip.Length(),
                    std::string(e.meaning).c_str());
    }
    return failures == 0 ? 0 : 1;
}
