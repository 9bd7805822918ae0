/*
 * Builds lists of synthetic songs, each paired with a flag for added noise, and turns them into
 * audio files with known onset times. MakeSongs does the work for a list: it writes the song's
 * MIDI, has RenderSong make the mp3 from it, then stores the truth computed from the same notes.
 * ListCorpus later finds the truth files in a directory and parses them with ReadTruth. The file
 * stem, song name plus noise suffix, ties a song's files together, so it has to be unique within a
 * directory.
 */
#include "Corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StyleSongs.h"

namespace onsetcorpus {
namespace fs = std::filesystem;

// Both passes use the same seeds, so a song's clean and noisy versions hold the same notes and
// differ in the noise alone. With seed 0 the three songs get seeds 1, 2 and 3.
std::vector<std::pair<Song, bool>> CorpusSongs(double seconds, std::uint32_t seed) {
    std::vector<std::pair<Song, bool>> songs;
    for (bool noisy : {false, true}) {
        songs.emplace_back(PercussiveSong(seconds, 1 + seed), noisy);
        songs.emplace_back(PluckedSong(seconds, 2 + seed), noisy);
        songs.emplace_back(PadsUnderPercussionSong(seconds, 3 + seed), noisy);
    }
    return songs;
}

// The entry's name is not written, as the file name carries it. Tempo goes out in the stream's
// default format (120 gives "bpm 120"), onsets with six fixed decimals (1.5 gives 1.500000).
bool WriteTruth(const std::string& path, const CorpusEntry& entry) {
    std::ofstream out(path);
    out << "bpm " << entry.bpm << "\n";
    out.precision(6);
    for (double t : entry.onsets) out << std::fixed << t << "\n";
    return static_cast<bool>(out);
}

// Fills bpm and onsets but leaves the name to the caller. A file that does not begin with the word
// "bpm" and a number is refused before the old onsets are cleared; a header with no times after it
// is a valid song without onsets.
bool ReadTruth(const std::string& path, CorpusEntry& entry) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word >> entry.bpm) || word != "bpm") return false;
    entry.onsets.clear();
    for (double t; in >> t;) entry.onsets.push_back(t);
    return true;
}

namespace {
// Gives a song a name of its own. MakeSongs builds file names from the name and the noise flag, so
// a second song of one style with the same flag would otherwise overwrite the first one's files.
Song Renamed(Song song, std::string name) {
    song.name = std::move(name);
    return song;
}
}  // namespace

// Seeds here stay at 23 or below while CheckSet starts at 101, which keeps the two sets apart.
// Keep new seeds within that split, and rename a song whose style and noise flag are already in
// the list.
std::vector<std::pair<Song, bool>> TuningSet(double seconds) {
    std::vector<std::pair<Song, bool>> songs = CorpusSongs(seconds, 0);
    songs.emplace_back(DrumAndBassSong(seconds, 1, 160), false);
    songs.emplace_back(BreakbeatSong(seconds, 2, 170), false);
    songs.emplace_back(VibratoLeadSong(seconds, 3, 100), false);
    songs.emplace_back(BendLeadSong(seconds, 4, 132), false);
    songs.emplace_back(PedalPianoSong(seconds, 5, 84), false);
    songs.emplace_back(NoisyPadsSong(seconds, 6, 140), true);
    songs.emplace_back(VoiceLeadSong(seconds, 7, 100), false);
    songs.emplace_back(QuietIntroSong(seconds + 15, 8, 118), false);
    songs.emplace_back(TempoChangeSong(seconds, 9, 124), false);
    songs.emplace_back(BandSong(seconds, 10, 128), true);
    // Kinds the first sixteen lacked: drum and bass under noise, and a second slow piano and
    // voice song, so the tempo's octave choice is not fitted to one song of each.
    songs.emplace_back(DrumAndBassSong(seconds, 11, 168), true);
    songs.emplace_back(Renamed(PedalPianoSong(seconds, 13, 76), "piano76"), false);
    songs.emplace_back(Renamed(VoiceLeadSong(seconds, 12, 90), "voice90"), false);
    // The lead, pad and bass presets are picked by the seed, and each style had one seed: the
    // vibrato lead only a square lead, the bend lead only one synth, the noisy pads one pad. These
    // bring the other presets of those styles (violin, flute and saw leads, an overdriven guitar,
    // other pads) and two more drum-and-bass mixes, so settings are not fitted to one sound each.
    songs.emplace_back(Renamed(VibratoLeadSong(seconds, 17, 96), "vibrato96"), false);
    songs.emplace_back(Renamed(VibratoLeadSong(seconds, 14, 112), "vibrato112"), false);
    songs.emplace_back(Renamed(VibratoLeadSong(seconds, 16, 120), "vibrato120"), false);
    songs.emplace_back(Renamed(BendLeadSong(seconds, 18, 120), "bendlead120"), false);
    songs.emplace_back(Renamed(BendLeadSong(seconds, 15, 138), "bendlead138"), false);
    songs.emplace_back(Renamed(NoisyPadsSong(seconds, 20, 128), "noisypads128"), true);
    songs.emplace_back(Renamed(NoisyPadsSong(seconds, 21, 144), "noisypads144"), true);
    songs.emplace_back(Renamed(DrumAndBassSong(seconds, 22, 176), "dnb176"), false);
    songs.emplace_back(Renamed(DrumAndBassSong(seconds, 23, 170), "dnb170"), true);
    return songs;
}

// Takes seeds 101 to 113, none of which TuningSet uses. A song moved from here into the tuning
// list would no longer tell whether the settings carry over to unheard material.
std::vector<std::pair<Song, bool>> CheckSet(double seconds) {
    return {
        {DrumAndBassSong(seconds, 101, 150), false},
        {DrumAndBassSong(seconds, 102, 172), false},
        {DrumAndBassSong(seconds, 113, 174), true},
        {BreakbeatSong(seconds, 103, 180), false},
        {BreakbeatSong(seconds, 104, 165), false},
        {VibratoLeadSong(seconds, 105, 108), false},
        {BendLeadSong(seconds, 106, 126), false},
        {PedalPianoSong(seconds, 107, 72), false},
        {NoisyPadsSong(seconds, 108, 132), true},
        {VoiceLeadSong(seconds, 109, 94), false},
        {QuietIntroSong(seconds + 15, 110, 124), false},
        {TempoChangeSong(seconds, 111, 136), false},
        {BandSong(seconds, 112, 116), false},
    };
}

// Covers the CorpusSongs list alone; the tuning and check sets reach the disk when a caller hands
// them to MakeSongs.
bool MakeCorpus(const std::string& dir, double seconds, const RenderOptions& base, bool keepOnlyMp3,
                std::uint32_t seed, std::string& error) {
    return MakeSongs(dir, CorpusSongs(seconds, seed), base, keepOnlyMp3, error);
}

// Stops at the first song that fails, leaving the files of the songs before it in place.
bool MakeSongs(const std::string& dir, const std::vector<std::pair<Song, bool>>& songs,
               const RenderOptions& base, bool keepOnlyMp3, std::string& error) {
    fs::create_directories(dir);
    for (const auto& [song, noisy] : songs) {
        const std::string name = song.name + (noisy ? "-noisy" : "-clean");
        const std::string stem = (fs::path(dir) / name).string();
        const std::vector<std::uint8_t> midi = song.Midi();
        {
            // The inner block closes the stream, and so flushes the MIDI bytes, before RenderSong
            // starts another program that reads the file.
            std::ofstream out(stem + ".mid", std::ios::binary);
            out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        }
        // The song's own flag replaces whatever base.noisy says; bitrate, mono and noise volume
        // come from the caller.
        RenderOptions options = base;
        options.noisy = noisy;
        // RenderSong uses this length for the noise track, so the noise goes on for two seconds
        // past the end of the last note, under the sound still ringing out.
        if (!RenderSong(stem + ".mid", stem, song.LengthSeconds() + 2.0, options, error)) return false;
        if (!WriteTruth(stem + ".onsets", {name, song.OnsetTimes(), song.MainBpm()})) {
            error = "cannot write " + stem + ".onsets";
            return false;
        }
        if (keepOnlyMp3) {
            // Leaves the .mp3 and .onsets files. The .clean.wav and .noise.wav files exist just
            // for noisy songs, so a missing file is expected and the error code is dropped.
            for (const char* ext : {".raw.wav", ".wav", ".clean.wav", ".noise.wav", ".mid"}) {
                std::error_code ignored;
                fs::remove(stem + ext, ignored);
            }
        } else {
            std::error_code ignored;
            fs::remove(stem + ".raw.wav", ignored);
        }
    }
    return true;
}

// A directory that cannot be opened sets ec and yields an empty list instead of an exception.
// Files whose truth does not parse are left out.
std::vector<CorpusEntry> ListCorpus(const std::string& dir) {
    std::vector<CorpusEntry> entries;
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(dir, ec)) {
        if (file.path().extension() != ".onsets") continue;
        CorpusEntry entry;
        entry.name = file.path().stem().string();
        if (ReadTruth(file.path().string(), entry)) entries.push_back(std::move(entry));
    }
    // Directory iteration has no defined order, so sorting is what makes the list the same from
    // run to run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

}  // namespace onsetcorpus
