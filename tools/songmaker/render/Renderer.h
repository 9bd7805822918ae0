#pragma once
// MIDI -> MP3: FluidSynth renders the General MIDI sound font to a float WAV (no clipping however
// dense the mix), the leveller brings it to the songs' common loudness (render/Loudness.h), sox
// dithers it to 16 bits, lame encodes 160 kbit/s stereo.
// lame writes its encoder delay and padding into the file's info tag, which a gapless decoder
// removes, so a note's time in the MIDI is its time in the decoded audio.
#include <string>

namespace songmaker {

struct RenderTools {
    std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::string fluidsynth = "fluidsynth";
    std::string sox = "sox";
    std::string lame = "lame";
};

struct RenderResult {
    bool ok = false;
    std::string error;
    double inputLufs = 0, gainDb = 0, limitedDb = 0;  // what the leveller measured and did
};

// Renders `midiPath` to `mp3Path`; scratch files go to `workDir` and are removed afterwards.
RenderResult RenderToMp3(const RenderTools& tools, const std::string& midiPath, const std::string& mp3Path,
                         const std::string& workDir);

}  // namespace songmaker
