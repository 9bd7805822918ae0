/*
 * Checks the bytes of the chart files that the writer produces. The number encoding is tested
 * alone first, then whole charts are built in memory and searched for known byte sequences, and
 * last a chart is written to disk and compared with the in-memory result for the same input.
 * Expected bytes are spelled out by hand, so a change of format shows up here even if the writer
 * stays consistent with itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "chartwriter/ChartWriter.h"
#include "chartwriter/SmfBytes.h"

using Bytes = std::vector<std::uint8_t>;

// Each byte carries seven bits, highest group first, and every byte but the last has its top bit
// set. 0x2000 splits into the groups 0x40 and 0x00, giving 0xC0 0x00. The cases sit on both sides
// of each change in length.
TEST(SmfBytes, VariableLengthQuantities) {
    const struct {
        std::uint32_t value;
        Bytes bytes;
    } cases[] = {{0, {0x00}},
                 {0x40, {0x40}},
                 {0x7F, {0x7F}},
                 {0x80, {0x81, 0x00}},
                 {0x2000, {0xC0, 0x00}},
                 {0x3FFF, {0xFF, 0x7F}},
                 {0x4000, {0x81, 0x80, 0x00}},
                 {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& c : cases) {
        Bytes out;
        chartwriter::AppendVarLen(out, c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(ChartWriter, WritesFormat1WithConductorAndNamedTabs) {
    // The note reads as start 0, length 480, key 60, velocity 100.
    const Bytes bytes = chartwriter::WriteChart(480, {{0, 120.0}}, {{"Easy", {{0, 480, 60, 100}}}});
    // Chunk length 6, format 1, two tracks, and 480 as 0x01E0.
    const Bytes header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    // Tempo 500000 µs a quarter in the conductor; the tab's name and its note-on/off.
    const Bytes tempo = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    // The release comes 480 ticks later: 3 * 128 + 96, hence 0x83 0x60.
    const Bytes tab = {0x00, 0xFF, 0x03, 0x04, 'E', 'a',  's',  'y',  0x00, 0x90, 60,
                       100,  0x83, 0x60, 0x80, 60,  0x40, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tempo.begin(), tempo.end()), bytes.end());
    // Comparing backwards pins the tab to the very end of the file without knowing where it
    // starts.
    EXPECT_TRUE(std::equal(tab.rbegin(), tab.rend(), bytes.rbegin()));
}

TEST(ChartWriter, ClampsValuesTheFileCannotHold) {
    // Velocity 0 would read as a release; bpm 0 has no tempo; a division with the SMPTE bit is masked.
    const Bytes bytes = chartwriter::WriteChart(0x8000 | 96, {{0, 0.0}}, {{"Easy", {{0, 10, 200, 0, 20}}}});
    // Bytes 12 and 13 hold the division: 0x8060 loses its top bit and becomes 0x0060, which is 96.
    EXPECT_EQ(bytes[12], 0x00);
    EXPECT_EQ(bytes[13], 96);
    const Bytes tempo120 = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tempo120.begin(), tempo120.end()), bytes.end());
    const Bytes noteOn = {0x00, 0x94, 127, 1};  // channel 20 & 15 = 4, key 127, velocity 1
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), noteOn.begin(), noteOn.end()), bytes.end());
}

TEST(ChartWriter, WritesTheFileWholeOrReportsWhy) {
    const auto dir = std::filesystem::temp_directory_path() / ("chartwriter-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "song.bin").string();
    // Filled beforehand to show that success clears the message.
    std::string error = "stale";
    ASSERT_TRUE(chartwriter::WriteChartFile(path, 480, {}, {{"Easy", {{0, 1, 60, 1}}}}, error)) << error;
    EXPECT_TRUE(error.empty());
    std::ifstream in(path, std::ios::binary);
    const Bytes onDisk((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(onDisk, chartwriter::WriteChart(480, {}, {{"Easy", {{0, 1, 60, 1}}}}));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    EXPECT_FALSE(chartwriter::WriteChartFile((dir / "missing" / "song.bin").string(), 480, {}, {}, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
