// The committed MIDI sources, onset lists, charts and song table are exactly what the composer
// makes now: a change to a composition that was not regenerated, or a hand edit, shows up here.
// (The MP3s are rendered from the committed MIDI by FluidSynth; rendering is left to the tool.)
#include <gtest/gtest.h>

#include "SongTable.h"
#include "catalogue/RenderStamp.h"
#include "catalogue/SongDatabase.h"
#include "catalogue/SongFiles.h"
#include "songs/Songs.h"

namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string CommittedChart(const songmaker::SongPlan& plan) {
    if (plan.local)
        return ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Songs/" + plan.fileName + ".bin");
    return ReadText(std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + plan.NameOnCloud() + ".bin");
}

TEST(ComposerOutput, CommittedFilesAreWhatTheComposerMakes) {
    for (const songmaker::SongPlan& plan : songmaker::AllSongs()) {
        const songmaker::SongFiles files = songmaker::MakeSongFiles(plan);
        const std::string out = std::string(RAVLUNE_SONGMAKER_OUT) + "/" + plan.fileName;
        EXPECT_TRUE(AsText(files.midi) == ReadText(out + ".mid"))
            << plan.fileName << ".mid is stale: run songmaker";
        EXPECT_TRUE(files.onsets == ReadText(out + ".onsets.txt")) << plan.fileName << ".onsets.txt is stale";
        EXPECT_TRUE(AsText(files.chart) == CommittedChart(plan)) << plan.fileName << " chart is stale";
    }
    EXPECT_EQ(songmaker::DatabaseText(songmaker::AllSongs()),
              ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/GameDatabase/SongCSVDatabase.csv"));
}

std::string CommittedAudio(const songmaker::SongPlan& plan) {
    if (plan.local)
        return ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/Audio/Songs/" + plan.fileName + ".mp3");
    return ReadText(std::string(RAVLUNE_CONTENT_DIR) + "/Quenby/" + plan.NameOnCloud() + ".mp3");
}

TEST(ComposerOutput, EveryMp3WasRenderedFromTheCurrentComposition) {
    for (const songmaker::SongPlan& plan : songmaker::AllSongs()) {
        const auto midi = songmaker::MakeSongFiles(plan).midi;
        const std::string mp3 = CommittedAudio(plan);
        const std::vector<std::uint8_t> mp3Bytes(mp3.begin(), mp3.end());
        EXPECT_EQ(ReadText(std::string(RAVLUNE_SONGMAKER_OUT) + "/" + plan.fileName + ".render.txt"),
                  songmaker::RenderStamp(midi, mp3Bytes))
            << plan.fileName
            << ": its MP3 is not the render of the current composition; run songmaker without --skip-audio";
    }
}

TEST(ComposerOutput, SameCompositionSameBytes) {
    const auto plan = songmaker::StormCircuit();
    EXPECT_EQ(songmaker::MakeSongFiles(plan).midi, songmaker::MakeSongFiles(plan).midi);
}

}  // namespace
