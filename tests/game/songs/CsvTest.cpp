// The table reader and one song record from one row.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "songs/CSVParser.h"
#include "songs/SongData.h"

namespace {

// Has no line feed, so that each test can choose its own line ending.
const std::string kHeader =
    "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
    "progression";
const std::string kRowA = "sg01-a,Alpha,Band,alpha,.mp3,Song01,local,0,2,1,0,0";
// None of the numbers in this row is zero, so a column that Import failed to fill would stand out
// against the zeros of a new record.
const std::string kRowB = "sg02-b,Bravo,Band,bravo,.mp3,Song02,bravo,150,1,2,1,3";

// Puts a throwaway header before the line, because ToTable drops the first row here, and returns
// the single row left. If that fails, the test is marked as failed and goes on with an empty row.
std::vector<std::string> Cells(const std::string& line) {
    auto table = CSVParser::ToTable(std::string("header\n") + line, false, false);
    EXPECT_TRUE(table && table->size() == 1) << line;
    return table && !table->empty() ? table->front() : std::vector<std::string>{};
}

}  // namespace

// A line holding nothing but spaces or a carriage return counts as blank, just like an empty one.
// All four texts must give the same two rows.
TEST(CSVParser, BlankLinesAndAFinalLineFeedGiveNoRows) {
    const std::string cases[] = {
        kHeader + "\n" + kRowA + "\n" + kRowB,
        kHeader + "\n" + kRowA + "\n" + kRowB + "\n",
        kHeader + "\n\n" + kRowA + "\n   \n" + kRowB + "\n\n",
        kHeader + "\r\n" + kRowA + "\r\n\r\n" + kRowB + "\r\n",
    };
    for (const std::string& text : cases) {
        auto table = CSVParser::ToTable(text, false, false);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->size(), 2u) << text;
        EXPECT_EQ((*table)[0][0], "sg01-a");
        EXPECT_EQ((*table)[1][0], "sg02-b");
    }
}

// Rows are split at the line feed alone, so with CRLF the last cell reads "3\r". The import still
// works because ParseInt32 accepts white space around a number.
TEST(CSVParser, CarriageReturnsStayInTheLastCellAndTheRowStillImports) {
    auto crlf = CSVParser::ToTable(kHeader + "\r\n" + kRowB + "\r\n", false, false);
    ASSERT_TRUE(crlf);
    EXPECT_EQ(crlf->front().back(), "3\r");
    SongData fromCrlf, fromLf;
    ASSERT_TRUE(fromCrlf.Import(crlf->front()));
    ASSERT_TRUE(fromLf.Import(Cells(kRowB)));
    EXPECT_EQ(fromCrlf.ProgressionRequirement, 3);
    EXPECT_EQ(fromCrlf.ID, fromLf.ID);
    EXPECT_EQ(fromCrlf.Cost, fromLf.Cost);
    EXPECT_EQ(fromCrlf.Status, fromLf.Status);
}

// The second argument of ToTable decides whether the title row is returned as a row of its own;
// without it the first row is a song.
TEST(CSVParser, TitleRowIsKeptOnlyWhenAsked) {
    auto kept = CSVParser::ToTable(kHeader + "\n" + kRowA, true, false);
    auto dropped = CSVParser::ToTable(kHeader + "\n" + kRowA, false, true);
    ASSERT_TRUE(kept && dropped);
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ(kept->front().front(), "song-id");
    EXPECT_EQ(kept->front().size(), 12u);
    ASSERT_EQ(dropped->size(), 1u);
    EXPECT_EQ(dropped->front().front(), "sg01-a");
}

TEST(CSVParser, QuotesAroundCellsAreStrippedAndEachRowIsLogged) {
    engine::log::StartCapture();
    // Quotes are removed from both ends of a cell, even when doubled, but one inside the text
    // stays. Spaces are not trimmed.
    std::vector<std::string> row = Cells("\"Quoted\",\"\"twice\"\",in\"side,  spaced  ");
    EXPECT_EQ(row, (std::vector<std::string>{"Quoted", "twice", "in\"side", "  spaced  "}));
    // The logged row has a bar after every cell, the last one included.
    EXPECT_TRUE(engine::log::CapturedContains("Quoted|twice|in\"side|  spaced  |"));
    engine::log::StopCapture();
}

TEST(CSVParser, NoTextIsAFailure) {
    engine::log::StartCapture();
    EXPECT_FALSE(CSVParser::ToTable(std::nullopt, false, false));
    EXPECT_TRUE(engine::log::CapturedContains("[CSV parser] Invalid CSV"));
    engine::log::StopCapture();
    // Callers can tell no text from an empty text: the first gives no table, the second a table
    // with zero rows.
    auto empty = CSVParser::ToTable(std::string(), false, false);
    ASSERT_TRUE(empty) << "an empty text is a table without rows";
    EXPECT_TRUE(empty->empty());
}

TEST(SongData, ImportFillsEveryColumn) {
    SongData s;
    // The row has 14 cells; those beyond the twelfth are ignored.
    ASSERT_TRUE(s.Import(Cells(kRowB + ",extra,cells")));
    EXPECT_EQ(s.ID, "sg02-b");
    EXPECT_EQ(s.Name, "Bravo");
    EXPECT_EQ(s.Artist, "Band");
    EXPECT_EQ(s.FileName, "bravo");
    EXPECT_EQ(s.FileExtension, ".mp3");
    EXPECT_EQ(s.SceneName, "Song02");
    EXPECT_EQ(s.NameOnCloud, "bravo");
    EXPECT_EQ(s.Cost, 150);
    EXPECT_EQ(s.Status, SongStates::LockedByGems);
    // The order column is the one that fills Difficulty.
    EXPECT_EQ(s.Difficulty, 2);
    EXPECT_TRUE(s.IsHard);
    EXPECT_EQ(s.ProgressionRequirement, 3);
    // The file name and the extension, dot included, are joined as they stand.
    EXPECT_EQ(s.AudioFileName(), "bravo.mp3");
    EXPECT_FALSE(s.IsLocal());
}

TEST(SongData, ANewRecordIsLocalMp3AndZero) {
    SongData s;
    EXPECT_EQ(s.FileExtension, ".mp3");
    EXPECT_EQ(s.NameOnCloud, "local");
    EXPECT_EQ(s.Cost, 0);
    EXPECT_EQ(static_cast<int>(s.Status), 0);
    EXPECT_FALSE(s.EndlessUnlocked);
}

// Import stores the unlock number as it is, even 7, which names no state. For is-hard, 1 alone
// means true; 2 and -1 are false, and the spaces around " 1 " do no harm.
TEST(SongData, LockStatesAndHardFlagFromTheirNumbers) {
    struct Case {
        const char* unlock;
        const char* hard;
        int status;
        bool isHard;
    };
    const Case cases[] = {{"0", "1", 0, true},
                          {"1", "0", 1, false},
                          {"2", "2", 2, false},
                          {"100", "-1", 100, false},
                          {"7", " 1 ", 7, true}};
    for (const Case& c : cases) {
        SongData s;
        ASSERT_TRUE(
            s.Import(Cells(std::string("id,n,a,f,.mp3,S,local,0,") + c.unlock + ",1," + c.hard + ",0")));
        EXPECT_EQ(static_cast<int>(s.Status), c.status) << c.unlock;
        EXPECT_EQ(s.IsHard, c.isHard) << c.hard;
    }
    // The unknown number is not turned into one of the named states.
    SongData seven;
    ASSERT_TRUE(seven.Import(Cells("id,n,a,f,.mp3,S,local,0,7,1,0,0")));
    EXPECT_NE(seven.Status, SongStates::LockedByAds);
    EXPECT_NE(seven.Status, SongStates::LockedByGems);
    EXPECT_NE(seven.Status, SongStates::Unlocked);
}

// The whole text must be one decimal number that fits in 32 bits; a leading part such as the 12 of
// "12a" is not taken. The limits are tried on both sides: 2147483647 passes and 2147483648 fails.
TEST(SongData, NumbersAcceptSignsAndWhiteSpaceOnly) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"+5", 5},
        {"-3", -3},
        {"7\r", 7},
        {"\t9\n", 9},
        {"", {}},
        {" ", {}},
        {"1.5", {}},
        {"12a", {}},
        {"--1", {}},
        {"+", {}},
        {"0x10", {}},
        {"2147483647", 2147483647},
        {"2147483648", {}},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", {}},
    };
    for (auto& [text, expected] : cases) {
        // A start value that no case expects, so that a success which left the variable alone
        // would be noticed.
        std::int32_t v = -77;
        bool ok = ParseInt32(text, v);
        EXPECT_EQ(ok, expected.has_value()) << "'" << text << "'";
        if (expected) {
            EXPECT_EQ(v, *expected) << text;
        }
    }
}

// The number of cells is checked before anything is assigned; after that the columns are filled
// from left to right until one fails. A record whose Import returned false may thus be half filled
// and must not be used as a song.
TEST(SongData, AShortOrMalformedRowIsInvalidAndKeepsWhatWasAssigned) {
    engine::log::StartCapture();
    SongData shortRow;
    EXPECT_FALSE(shortRow.Import(Cells("id,n,a,f,.mp3,S,local,0,2,1,0")));
    EXPECT_EQ(shortRow.ID, "") << "an 11-cell row assigns nothing";
    SongData badOrder;
    // The order, column 10, is not a number. Cost and unlock-type come before it and are already
    // set to 40 and 2.
    EXPECT_FALSE(badOrder.Import(Cells("id,n,a,f,.mp3,S,local,40,2,first,0,0")));
    EXPECT_EQ(badOrder.ID, "id");
    EXPECT_EQ(badOrder.Cost, 40) << "fields before the failure keep their values";
    EXPECT_EQ(badOrder.Status, SongStates::Unlocked);
    // A comma in a name shifts every later column: "cost" then holds the scene name.
    SongData comma;
    // The split gives 13 cells, with " World" as the artist. The eighth cell, read as the cost, is
    // "local", which is no number, so the row fails.
    EXPECT_FALSE(comma.Import(Cells("id,Hello, World,a,f,.mp3,S,local,0,2,1,0,0")));
    int invalid = 0;
    // Counts the log lines that are exactly this text: one for each of the three failed imports.
    for (const std::string& line : engine::log::Captured()) invalid += line == "Invalid CSV";
    EXPECT_EQ(invalid, 3);
    engine::log::StopCapture();
}
