/*
 * Renders a MIDI file to mp3 by running fluidsynth, sox and lame one after another, each reading
 * the file the step before it wrote. RunProgram waits for its child to end, which is what makes
 * this chain work, and the first failure ends the render with a message.
 */
#include "Render.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

extern char** environ;

namespace onsetcorpus {

bool RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    // The pointers borrow from argv's strings, which outlive the spawn; the list must end in a
    // null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A child killed by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RenderSong(const std::string& midiPath, const std::string& base, double seconds,
                const RenderOptions& options, std::string& error) {
    const std::string raw = base + ".raw.wav", wav = base + ".wav", mp3 = base + ".mp3";
    if (!RunProgram({"fluidsynth", "-ni", "-g", "0.6", "-F", raw, "-r", "44100",
                     "/usr/share/sounds/sf2/FluidR3_GM.sf2", midiPath})) {
        error = "fluidsynth failed on " + midiPath;
        return false;
    }
    const std::string channels = options.mono ? "1" : "2";
    if (options.noisy) {
        const std::string clean = base + ".clean.wav", noise = base + ".noise.wav";
        // The song is normalised before mixing, so noiseVolume means the same ratio for loud and
        // quiet songs. -R makes sox repeat the same random noise on each run, and the mix is
        // normalised again afterwards.
        if (!RunProgram({"sox", raw, "-c", channels, clean, "norm", "-1"}) ||
            !RunProgram({"sox", "-R", "-n", "-r", "44100", "-c", channels, noise, "synth",
                         std::to_string(seconds), "pinknoise", "vol", std::to_string(options.noiseVolume)}) ||
            !RunProgram({"sox", "-m", clean, noise, wav, "norm", "-1"})) {
            error = "sox failed mixing noise into " + base;
            return false;
        }
    } else if (!RunProgram({"sox", raw, "-c", channels, wav, "norm", "-1"})) {
        error = "sox failed normalising " + base;
        return false;
    }
    std::vector<std::string> lame = {"lame", "--quiet", "-b", std::to_string(options.bitrate)};
    if (options.mono) lame.insert(lame.end(), {"-m", "m"});
    lame.insert(lame.end(), {wav, mp3});
    if (!RunProgram(lame)) {
        error = "lame failed on " + wav;
        return false;
    }
    return true;
}

}  // namespace onsetcorpus
