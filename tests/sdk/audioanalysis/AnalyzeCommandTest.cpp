/*
 * Runs the analyze command in process on a percussive MP3 fixture, with string streams in place of
 * the terminal. The text form prints one onset time per line and then a summary, and the JSON form
 * is checked against that text for the same song. Failures must return 1 and leave the output
 * stream empty, with the reason on the error stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ChartCommands.h"

TEST(AnalyzeCommand, PrintsOnsetTimesThenASummary) {
    std::ostringstream out, err;
    ASSERT_EQ(
        RunAnalyzeCommand(std::string(RAVLUNE_TEST_FIXTURES) + "/percussive-clean.mp3", false, out, err), 0)
        << err.str();
    std::istringstream lines(out.str());
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_GT(all.size(), 40u);
    // Starting below zero lets a first onset at 0 pass the strict comparison.
    double previous = -1;
    // The loop stops before the last line, which is the summary.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const double t = std::stod(all[i]);
        EXPECT_GT(t, previous) << all[i];
        previous = t;
    }
    const std::string summary = all.back();
    // rfind with position 0 can match only at the start, so this is a prefix test: 41 lines
    // require "40 onsets in ".
    EXPECT_EQ(summary.rfind(std::to_string(all.size() - 1) + " onsets in ", 0), 0u) << summary;
    EXPECT_NE(summary.find("tempo 120."), std::string::npos) << summary;
    EXPECT_NE(summary.find("analysis "), std::string::npos) << summary;
}

TEST(AnalyzeCommand, RefusesWhatItCannotDecode) {
    std::ostringstream out, err;
    EXPECT_EQ(
        RunAnalyzeCommand(std::string(RAVLUNE_TEST_FIXTURES) + "/percussive-clean.onsets", false, out, err),
        1);
    EXPECT_FALSE(err.str().empty());
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(RunAnalyzeCommand("/nonexistent/song.mp3", false, out, err), 1);
    EXPECT_EQ(RunAnalyzeCommand("/nonexistent/song.mp3", true, out, err), 1);
    // The same stream served all three calls, so this covers the JSON form too.
    EXPECT_TRUE(out.str().empty());
}

TEST(AnalyzeCommand, JsonHasEveryOnsetTheTempoAndTheLevelsNotes) {
    const std::string song = std::string(RAVLUNE_TEST_FIXTURES) + "/percussive-clean.mp3";
    std::ostringstream text, json, err;
    ASSERT_EQ(RunAnalyzeCommand(song, false, text, err), 0) << err.str();
    ASSERT_EQ(RunAnalyzeCommand(song, true, json, err), 0) << err.str();
    const auto doc = nlohmann::json::parse(json.str());
    ASSERT_TRUE(doc.at("onsets").is_array());
    // The same onsets as the text form, which prints them to the millisecond.
    std::istringstream lines(text.str());
    std::vector<double> printed;
    // Onset lines hold a bare number, so the first line with a space is the summary and ends the
    // loop.
    for (std::string line; std::getline(lines, line) && line.find(' ') == std::string::npos;)
        printed.push_back(std::stod(line));
    ASSERT_EQ(doc["onsets"].size(), printed.size());
    // Rounding to a millisecond shifts a time by at most 0.0005; the rest of the tolerance absorbs
    // floating-point error.
    for (std::size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(doc["onsets"][i].get<double>(), printed[i], 0.0006) << i;
    // The tolerance is 1% of 120.
    EXPECT_NEAR(doc.at("tempo").get<double>(), 120.0, 1.2);
    const double confidence = doc.at("tempoConfidence").get<double>();
    EXPECT_GT(confidence, 0.0);
    EXPECT_LE(confidence, 1.0);
    // Level notes are times the analysis found, in order, no more of them than onsets.
    const auto& notes = doc.at("levelNotes");
    ASSERT_FALSE(notes.empty());
    EXPECT_LE(notes.size(), printed.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double t = notes[i].get<double>();
        // The first note has no predecessor, and i - 1 would wrap around at zero.
        if (i > 0) {
            EXPECT_GT(t, notes[i - 1].get<double>());
        }
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](double o) {
            return std::abs(o - t) < 0.0006;
        })) << t;
    }
}
