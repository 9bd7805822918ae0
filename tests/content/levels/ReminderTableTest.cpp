// The reminder table the game loads at start-up: eight columns a row, unique keys, and the two
// reminders scheduled after the first game.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>

#include "engine/core/Resources.h"
#include "songs/CSVParser.h"

TEST(ReminderTable, HasDayOneAndDayThreeWithNumericDelays) {
    auto text = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/notification_db.csv");
    ASSERT_TRUE(text);
    auto table = CSVParser::ToTable(text, false, false);
    ASSERT_TRUE(table);
    std::set<std::string> ids;
    std::map<std::string, float> delay;
    for (const auto& row : *table) {
        ASSERT_EQ(row.size(), 8u) << "a reminder row has eight columns";
        EXPECT_TRUE(ids.insert(row[0]).second) << "duplicate key " << row[0];
        EXPECT_FALSE(row[1].empty());
        EXPECT_FALSE(row[2].empty());
        float hours = 0;
        const std::string& cell = row[7];
        auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), hours);
        EXPECT_TRUE(ec == std::errc{} && end == cell.data() + cell.size())
            << row[0] << ": delay '" << cell << "'";
        EXPECT_GT(hours, 0);
        delay[row[0]] = hours;
    }
    EXPECT_FLOAT_EQ(delay["day1"], 24);
    EXPECT_FLOAT_EQ(delay["day3"], 72);
}
