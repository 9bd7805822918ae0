// The song database as the game reads it: 12 columns, every lock state present, sensible order.
#include <gtest/gtest.h>

#include <set>

#include "SongTable.h"

namespace {

// The song a first start plays and teaches with: the profile's default menu song.
constexpr const char* kDefaultMenuSongId = "sg01-firstlight";

// Drops the parser's error: after a bad row the table holds just the rows before it. The first
// test below is the one that asserts the error is empty.
SongTable Database() {
    return ParseSongTable(ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/GameDatabase/SongCSVDatabase.csv"));
}

TEST(SongDatabase, EveryRowHasTwelveColumnsInTheGamesDialect) {
    const std::string text =
        ReadText(std::string(RAVLUNE_RESOURCE_DIR) + "/GameDatabase/SongCSVDatabase.csv");
    EXPECT_EQ(text.find('"'), std::string::npos) << "quotes would be stripped by the game's reader";
    // ReadText opens the file in binary, so a carriage return would still be in the text here.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const SongTable table = ParseSongTable(text);
    ASSERT_TRUE(table.error.empty()) << table.error;
    EXPECT_EQ(table.header,
              "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,"
              "is-hard,progression");
    EXPECT_GE(table.rows.size(), 8u);
}

TEST(SongDatabase, KeysAndFileNamesAreUniqueAndPlain) {
    const SongTable table = Database();
    std::set<std::string> ids, files, scenes, cloud;
    for (const SongRow& r : table.rows) {
        // insert reports false in second when the value is already in the set, which is how
        // repeats are caught.
        EXPECT_TRUE(ids.insert(r.id).second) << "repeated id " << r.id;
        EXPECT_TRUE(files.insert(r.fileName).second) << "repeated file name " << r.fileName;
        EXPECT_TRUE(scenes.insert(r.sceneName).second) << "repeated scene " << r.sceneName;
        // The extension has its own column, so a name such as "song.mp3" fails, as does one with a
        // path separator.
        EXPECT_EQ(r.fileName.find_first_of("./\\"), std::string::npos) << r.fileName;
        EXPECT_EQ(r.fileExtension, ".mp3") << r.id;
        EXPECT_FALSE(r.name.empty() || r.artist.empty() || r.sceneName.empty()) << r.id;
        // Local rows all carry the same word in this column, so uniqueness is required of the
        // others only. Characters such as ?, # and % have a special meaning in URLs.
        if (!r.IsLocal()) {
            EXPECT_TRUE(cloud.insert(r.nameOnCloud).second) << "repeated server name " << r.nameOnCloud;
            EXPECT_EQ(r.nameOnCloud.find_first_of("./\\?#% "), std::string::npos) << r.nameOnCloud;
        }
    }
}

TEST(SongDatabase, HoldsEveryLockStateAndPricesForGems) {
    const SongTable table = Database();
    std::set<int> states;
    std::set<int> orders;
    int local = 0;
    for (const SongRow& r : table.rows) {
        states.insert(r.unlockType);
        EXPECT_TRUE(orders.insert(r.order).second) << "two songs share order " << r.order;
        EXPECT_TRUE(r.isHard == 0 || r.isHard == 1) << r.id;
        if (r.unlockType == 1) {
            EXPECT_GT(r.cost, 0) << r.id << " is locked by gems but costs nothing";
        }
        if (r.IsLocal()) ++local;
    }
    // Compares whole sets, so a state that no song uses fails just as an unlisted one does.
    EXPECT_EQ(states, (std::set<int>{0, 1, 2, 100}));
    EXPECT_GE(local, 3) << "the first-start song and at least two more ship with the game";
}

TEST(SongDatabase, FirstStartSongShipsWithTheGameAndIsOpen) {
    const SongTable table = Database();
    // Points into table.rows, so table has to stay alive and unchanged while first is used.
    const SongRow* first = nullptr;
    for (const SongRow& r : table.rows)
        if (r.id == kDefaultMenuSongId) first = &r;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLocal()) << "a first start must not need the network";
    EXPECT_EQ(first->unlockType, 2);
    // The loop also meets the first song itself, hence "not greater" instead of "less".
    for (const SongRow& r : table.rows) EXPECT_LE(first->order, r.order) << "it heads the list";
}

TEST(SongTableReader, RefusesARowThatIsNotTwelveColumns) {
    // The first row has 11 cells; the second has 12 but an x where the unlock type belongs. Both
    // must set the error.
    EXPECT_FALSE(ParseSongTable("h\na,b,c,d,.mp3,S,local,0,2,1,0\n").error.empty());
    EXPECT_FALSE(ParseSongTable("h\na,b,c,d,.mp3,S,local,0,x,1,0,0\n").error.empty());
    // The blank line at the end is skipped, not refused, which leaves one row.
    const SongTable ok = ParseSongTable("h\na,b,c,d,.mp3,S,local,0,2,1,0,0\n\n");
    EXPECT_TRUE(ok.error.empty());
    ASSERT_EQ(ok.rows.size(), 1u);
    EXPECT_EQ(ok.rows[0].unlockType, 2);
}

}  // namespace
