/*
 * Chains synthesis, levelling, dithering and encoding through files, each stage reading what the
 * one before wrote. The first failure stops the chain and becomes the result; removal of the
 * scratch files is attempted either way. The MP3 is encoded under a temporary name and renamed
 * only on success, so a file already at mp3Path survives a failed encode.
 */
#include "render/Renderer.h"

#include <filesystem>

#include "render/Loudness.h"
#include "render/Process.h"

namespace songmaker {

RenderResult RenderToMp3(const RenderTools& tools, const std::string& midiPath, const std::string& mp3Path,
                         const std::string& workDir) {
    namespace fs = std::filesystem;
    // Scratch names come from the MP3's stem, so runs that share a workDir at the same time need
    // different stems.
    const std::string stem = fs::path(mp3Path).stem().string();
    const std::string raw = (fs::path(workDir) / (stem + ".raw.wav")).string();
    const std::string leveled = (fs::path(workDir) / (stem + ".level.wav")).string();
    const std::string norm = (fs::path(workDir) / (stem + ".norm.wav")).string();
    const std::string log = (fs::path(workDir) / "render.log").string();
    // Beside the target, so the final rename stays within one directory.
    const std::string partial = mp3Path + ".part";

    const std::vector<std::string> synth = {tools.fluidsynth, "-ni", "-q",    "-g", "0.6", "-O",
                                            "float",          "-r",  "44100", "-F", raw,   tools.soundFont,
                                            midiPath};
    const std::vector<std::vector<std::string>> encode = {
        // -R: repeatable dither, so the same MIDI gives the same bytes
        {tools.sox, "-R", "-V1", leveled, "-b", "16", norm},
        {tools.lame, "--quiet", "--nohist", "-b", "160", "--cbr", "-m", "j", "-q", "2", norm, partial},
    };
    RenderResult result{true, {}};
    auto run = [&](const std::vector<std::string>& argv) {
        const ProcessResult r = RunProcess(argv, log);
        if (!r.ok) result = {false, r.error + " (see " + log + ")"};
        return r.ok;
    };
    if (run(synth)) {
        const LevelReport level = LevelWavFile(raw, leveled);
        if (!level.ok) {
            result = {false, level.error};
        } else {
            result.inputLufs = level.inputLufs;
            result.gainDb = level.gainDb;
            result.limitedDb = level.limitedDb;
            // lame reads the file sox writes, so a failed sox must end the loop.
            for (const auto& argv : encode)
                if (!run(argv)) break;
        }
    }
    std::error_code ec;
    // A stage that never ran leaves nothing to remove; the error_code form reports that without
    // throwing, and the code is ignored.
    fs::remove(raw, ec);
    fs::remove(leveled, ec);
    fs::remove(norm, ec);
    if (result.ok) {
        fs::rename(partial, mp3Path, ec);
        if (ec) result = {false, "could not move " + partial + " into place: " + ec.message()};
    } else {
        fs::remove(partial, ec);
    }
    return result;
}

}  // namespace songmaker
