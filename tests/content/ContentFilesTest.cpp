// Every song the database names: its audio and chart exist where the game looks for them, the
// audio decodes to a healthy 44.1 kHz stereo clip, and every tab of the chart lies inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "OnsetScore.h"
#include "SongTable.h"
#include "audioanalysis/OnsetDetector.h"
#include "audioanalysis/RhythmAnalyzer.h"
#include "chart/NoteGeneration.h"
#include "compose/Arranger.h"
#include "engine/audio/Mp3Decoder.h"
#include "midi/TempoMap.h"
#include "songs/Songs.h"

namespace fs = std::filesystem;
using Lumetra::ContentReader::NoteData;
using Lumetra::ContentReader::NoteGeneration;
using Lumetra::ContentReader::NoteTab;

namespace {

struct SongFilesOnDisk {
    std::string audio, chart;
};

SongFilesOnDisk Locate(const SongRow& r) {
    if (r.IsLocal()) {
        const std::string base = std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Songs/" + r.fileName;
        return {base + r.fileExtension, base + ".bin"};
    }
    const std::string base = std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + r.nameOnCloud;
    return {base + ".mp3", base + ".bin"};
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

struct Decoded {
    std::vector<NoteData> notes;
    float tempo = 0;
    std::string error;
};

Decoded Notes(const std::vector<std::uint8_t>& chart, NoteTab tab) {
    Decoded d;
    NoteGeneration::GetNotes(
        chart, tab,
        [&](std::vector<NoteData> notes, float tempo) {
            d.notes = std::move(notes);
            d.tempo = tempo;
        },
        [&](std::string message) { d.error = std::move(message); });
    return d;
}

class EverySong : public ::testing::TestWithParam<SongRow> {};

TEST_P(EverySong, FilesAreWhereTheGameLooks) {
    const SongRow& r = GetParam();
    const SongFilesOnDisk f = Locate(r);
    ASSERT_TRUE(fs::is_regular_file(f.audio)) << f.audio;
    ASSERT_TRUE(fs::is_regular_file(f.chart)) << f.chart;
    if (!r.IsLocal()) {
        // the downloader counts an audio file of 10240 bytes or less as not cached
        EXPECT_GT(fs::file_size(f.audio), 10240u);
        for (const char* ext : {".mp3", ".bin"}) {
            const std::string primary = std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + r.nameOnCloud + ext;
            const std::string mirror = std::string(RAVLUNE_CONTENT_DIR) + "/Ravlune/" + r.nameOnCloud + ext;
            EXPECT_TRUE(ReadText(primary) == ReadText(mirror)) << mirror << " differs from the primary";
        }
    }
}

TEST_P(EverySong, AudioIsAHealthyClipAndEveryTabFitsInIt) {
    const SongRow& r = GetParam();
    const SongFilesOnDisk f = Locate(r);
    const auto decoded = engine::audio::DecodeMp3File(f.audio);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const auto& clip = *decoded.clip;
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, 2);
    EXPECT_GE(clip.Length(), 60.0);
    EXPECT_LE(clip.Length(), 150.0);
    float peak = 0;
    double sum = 0;
    for (float s : clip.samples) {
        peak = std::max(peak, std::fabs(s));
        sum += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>(clip.samples.size()));
    EXPECT_LT(peak, 1.0f) << "clipped";
    EXPECT_GT(rms, 0.03) << "too quiet";

    const auto chart = ReadBytes(f.chart);
    for (NoteTab tab :
         {NoteTab::SupperEasy, NoteTab::Easy, NoteTab::Medium, NoteTab::Hard, NoteTab::Expert}) {
        const Decoded d = Notes(chart, tab);
        ASSERT_TRUE(d.error.empty()) << d.error;
        ASSERT_FALSE(d.notes.empty());
        EXPECT_GE(d.tempo, 80.0f);
        EXPECT_LE(d.tempo, 190.0f);
        EXPECT_GE(d.notes.front().timeAppear, 0.0f);
        for (std::size_t i = 1; i < d.notes.size(); ++i)
            ASSERT_LE(d.notes[i - 1].timeAppear, d.notes[i].timeAppear);
        EXPECT_LT(d.notes.back().timeAppear + d.notes.back().duration, clip.Length())
            << "a note past the end of the song";
    }
}

// Share of the notes at which the mix gets brighter: the 20 ms after the note hold more first-
// difference energy (attacks, not sustained bass and pads) than the 20 ms before it. A chart on the
// music's hits scores high; the same chart shifted by 0.1 s scores far lower.
double ShareOfRises(const engine::audio::AudioClip& clip, const std::vector<NoteData>& notes, double shift) {
    const auto window = static_cast<std::int64_t>(0.02 * clip.sampleRate);
    auto energy = [&](std::int64_t from) {
        double sum = 0;
        for (std::int64_t f = std::max<std::int64_t>(0, from); f < std::min(from + window, clip.Frames());
             ++f)
            for (int c = 0; c < clip.channels; ++c) {
                // first difference: weighs the bright attack of a hit over sustained bass and pads
                const std::size_t i = static_cast<std::size_t>(f * clip.channels + c);
                const float s = clip.samples[i] -
                                (f > 0 ? clip.samples[i - static_cast<std::size_t>(clip.channels)] : 0.0f);
                sum += static_cast<double>(s) * s;
            }
        return sum;
    };
    int rises = 0;
    for (const NoteData& n : notes) {
        const auto at = static_cast<std::int64_t>((n.timeAppear + shift) * clip.sampleRate);
        rises += energy(at) > 1.2 * energy(at - window);
    }
    return notes.empty() ? 0.0 : static_cast<double>(rises) / static_cast<double>(notes.size());
}

TEST_P(EverySong, TheAudioHitsWhereTheEasyNotesAre) {
    const SongRow& r = GetParam();
    const SongFilesOnDisk f = Locate(r);
    const auto decoded = engine::audio::DecodeMp3File(f.audio);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    const Decoded easy = Notes(ReadBytes(f.chart), NoteTab::Easy);
    const double onTime = ShareOfRises(*decoded.clip, easy.notes, 0.0);
    const double late = ShareOfRises(*decoded.clip, easy.notes, 0.1);
    const double early = ShareOfRises(*decoded.clip, easy.notes, -0.1);
    EXPECT_GE(onTime, 0.7) << "the audio does not hit where the chart's notes are";
    EXPECT_GE(onTime, std::max(late, early) + 0.3)
        << "on time " << onTime << ", 0.1 s late " << late << ", early " << early;
}

std::vector<double> GroundTruth(const std::string& fileName) {
    std::istringstream in(ReadText(std::string(RAVLUNE_SONGMAKER_OUT) + "/" + fileName + ".onsets.txt"));
    std::vector<double> times;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') times.push_back(std::stod(line));
    return times;
}

// The onset times the own-song analysis finds in a song's audio, in the order it reports them.
void FoundOnsets(const SongRow& r, std::vector<double>& found) {
    namespace aa = sdk::audioanalysis;
    const auto decoded = engine::audio::DecodeMp3File(Locate(r).audio);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    aa::AnalysisSettings settings;
    aa::OnsetDetector detector(settings, decoded.clip->sampleRate);
    ASSERT_TRUE(detector.Valid()) << detector.Error();
    std::vector<aa::Onset> onsets;
    detector.Feed(aa::MixToMono(decoded.clip->samples, decoded.clip->channels), onsets);
    detector.Finish(onsets);
    for (const auto& o : onsets) found.push_back(o.timestamp);
}

TEST_P(EverySong, EasyIsPlayableAndSitsOnTheMusic) {
    const SongRow& r = GetParam();
    const Decoded easy = Notes(ReadBytes(Locate(r).chart), NoteTab::Easy);
    ASSERT_TRUE(easy.error.empty()) << easy.error;
    const std::vector<double> truth = GroundTruth(r.fileName);
    ASSERT_FALSE(truth.empty());
    for (std::size_t i = 0; i < easy.notes.size(); ++i) {
        const double t = easy.notes[i].timeAppear;
        if (i > 0) {
            EXPECT_GE(t - easy.notes[i - 1].timeAppear, 0.25 - 1e-4) << "notes too close at " << t << " s";
        }
        const auto it = std::lower_bound(truth.begin(), truth.end(), t - 0.001);
        ASSERT_TRUE(it != truth.end() && std::fabs(*it - t) <= 0.001)
            << "Easy note at " << t << " s is on no note of the music";
    }
}

// The onset analysis that turns a player's own MP3 into a level, run on our songs: it finds the
// notes the Easy tab is built on, and what it finds sits on notes of the music.
TEST_P(EverySong, TheOnsetAnalysisFindsTheNotes) {
    const SongRow& r = GetParam();
    std::vector<double> found;
    ASSERT_NO_FATAL_FAILURE(FoundOnsets(r, found));

    const Decoded easy = Notes(ReadBytes(Locate(r).chart), NoteTab::Easy);
    std::vector<double> easyTimes;
    for (const auto& n : easy.notes) easyTimes.push_back(n.timeAppear);
    const auto onEasy = onsetcorpus::ScoreOnsets(easyTimes, found, 0.05);
    const auto onMusic = onsetcorpus::ScoreOnsets(GroundTruth(r.fileName), found, 0.05);
    EXPECT_GE(onEasy.recall, 0.9) << "the analysis misses the Easy tab's notes";
    EXPECT_GE(onMusic.precision, 0.95) << "the analysis finds notes the music does not have";
    EXPECT_LT(std::fabs(onMusic.meanOffset), 0.015) << "the found notes are late or early";
}

// A note must land on something the player hears strike, not on a pad swelling in or a bass note
// humming under a break: the analysis that hears the songs finds an onset at almost every Easy
// note, and none is far from one. (It misses a few lead notes right after a drum fill, within a
// few tenths of a second; it cannot report the very first frame.)
TEST_P(EverySong, EveryEasyNoteIsHeard) {
    const SongRow& r = GetParam();
    std::vector<double> found;
    ASSERT_NO_FATAL_FAILURE(FoundOnsets(r, found));
    std::sort(found.begin(), found.end());
    ASSERT_FALSE(found.empty());
    const Decoded easy = Notes(ReadBytes(Locate(r).chart), NoteTab::Easy);
    int near = 0, counted = 0;
    for (const auto& n : easy.notes) {
        if (n.timeAppear < 0.05) continue;
        auto it = std::lower_bound(found.begin(), found.end(), n.timeAppear);
        double gap = 1e9;
        if (it != found.end()) gap = *it - n.timeAppear;
        if (it != found.begin()) gap = std::min(gap, n.timeAppear - *std::prev(it));
        EXPECT_LT(gap, 0.25) << "the Easy note at " << n.timeAppear << " s is " << gap << " s from any onset";
        near += gap <= 0.05 ? 1 : 0;
        ++counted;
    }
    EXPECT_GE(near, counted - counted / 33) << "Easy notes within 50 ms of an onset (97 % at least)";
}

TEST_P(EverySong, EasyDensityFollowsTheSections) {
    const SongRow& r = GetParam();
    const auto plans = songmaker::AllSongs();
    const auto plan =
        std::find_if(plans.begin(), plans.end(), [&](const auto& p) { return p.fileName == r.fileName; });
    ASSERT_NE(plan, plans.end());
    const songmaker::Composition song = songmaker::Arrange(*plan);
    const songmaker::TempoMap tempo(song.ticksPerQuarter, song.tempoMap);
    const Decoded easy = Notes(ReadBytes(Locate(r).chart), NoteTab::Easy);
    using K = songmaker::SectionKind;
    std::map<K, std::pair<int, double>> perKind;  // notes, seconds
    for (const auto& span : song.sections) {
        const double from = tempo.Seconds(span.startTick), to = tempo.Seconds(span.endTick);
        int count = 0;
        for (const auto& n : easy.notes) count += n.timeAppear >= from - 1e-4 && n.timeAppear < to - 1e-4;
        perKind[span.kind].first += count;
        perKind[span.kind].second += to - from;
    }
    auto rate = [&](K k) { return perKind[k].first / perKind[k].second; };
    ASSERT_GT(perKind[K::Drop].second, 0);
    if (perKind[K::Intro].second > 0) {
        EXPECT_GT(rate(K::Drop), 1.5 * rate(K::Intro));
    }
    if (perKind[K::Break].second > 0) {
        EXPECT_GT(rate(K::Drop), 1.5 * rate(K::Break));
    }
    if (perKind[K::Verse].second > 0) {
        EXPECT_GT(rate(K::Drop), rate(K::Verse));
    }
}

std::vector<SongRow> Rows() {
    return ParseSongTable(ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/GameDatabase/SongCSVDatabase.csv"))
        .rows;
}

INSTANTIATE_TEST_SUITE_P(Database, EverySong, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<SongRow>& info) {
                             std::string name = info.param.fileName;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
