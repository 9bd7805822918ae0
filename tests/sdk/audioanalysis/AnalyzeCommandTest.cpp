#include <gtest/gtest.h>

#include <sstream>

#include "ChartCommands.h"

TEST(AnalyzeCommand, PrintsOnsetTimesThenASummary) {
    std::ostringstream out, err;
    ASSERT_EQ(RunAnalyzeCommand(std::string(RAVLUNE_TEST_FIXTURES) + "/percussive-clean.mp3", out, err), 0)
        << err.str();
    std::istringstream lines(out.str());
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_GT(all.size(), 40u);
    double previous = -1;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const double t = std::stod(all[i]);
        EXPECT_GT(t, previous) << all[i];
        previous = t;
    }
    const std::string summary = all.back();
    EXPECT_EQ(summary.rfind(std::to_string(all.size() - 1) + " onsets in ", 0), 0u) << summary;
    EXPECT_NE(summary.find("tempo 120."), std::string::npos) << summary;
    EXPECT_NE(summary.find("analysis "), std::string::npos) << summary;
}

TEST(AnalyzeCommand, RefusesWhatItCannotDecode) {
    std::ostringstream out, err;
    EXPECT_EQ(RunAnalyzeCommand(std::string(RAVLUNE_TEST_FIXTURES) + "/percussive-clean.onsets", out, err),
              1);
    EXPECT_FALSE(err.str().empty());
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(RunAnalyzeCommand("/nonexistent/song.mp3", out, err), 1);
}
