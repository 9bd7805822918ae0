// Reading the song database: a bad row is skipped with a message naming its line and column and
// every good row is kept; a file without its header keeps its first song; values no song can
// have are refused; a missing file says so; the shipped file reads as the plain table does.
#include <gtest/gtest.h>

#include <algorithm>

#include "SongsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "songs/CSVParser.h"

using namespace songs_test;
using engine::testkit::Harness;

namespace {

// Kept without a line ending, because the tests join it with LF or CRLF.
const std::string kHeader =
    "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
    "progression";

// Nine good songs, sg01-a … sg09-i, one a line.
std::vector<std::string> NineSongs() {
    std::vector<std::string> rows;
    for (int i = 1; i <= 9; ++i) {
        const char letter = static_cast<char>('a' + i - 1);
        const std::string id = "sg0" + std::to_string(i) + "-" + letter;
        // The order equals the song's number, so file order and sorted order are the same. For i =
        // 1 the row is "sg01-a,Song a,Band,a,.mp3,Song01,local,0,2,1,0,0".
        rows.push_back(id + ",Song " + letter + ",Band," + letter + ",.mp3,Song0" + std::to_string(i) +
                       ",local,0,2," + std::to_string(i) + ",0,0");
    }
    return rows;
}

// The ending follows every line, the last one too, so the text closes with a line end.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const auto& s : Catalogue()->Songs) ids.push_back(s->ID);
    return ids;
}

// The ids expected after an import, in order. An argument that matches none of the nine drops
// nothing and gives the full list.
std::vector<std::string> AllIdsBut(const std::string& dropped) {
    std::vector<std::string> ids;
    for (int i = 1; i <= 9; ++i) {
        std::string id = "sg0" + std::to_string(i) + "-" + static_cast<char>('a' + i - 1);
        if (id != dropped) ids.push_back(id);
    }
    return ids;
}

// What is left of an import once its game has been shut down: plain copies of the ids and log
// lines, with no pointers into the catalogue.
struct Imported {
    bool result = false;
    std::vector<std::string> ids;
    std::vector<std::string> log;
};

// Runs one import in a fresh game whose resources hold the given database text, or no database
// file for nullopt.
Imported ImportText(const std::optional<std::string>& database) {
    ResourceCopy res(database);
    Harness h(Options(res.Dir()));
    LoadRoot();
    // Starts after LoadRoot, so the log holds the messages of the import and not those of loading
    // the scene.
    engine::log::StartCapture();
    Imported out;
    out.result = Catalogue()->ImportDatabase();
    out.log = engine::log::Captured();
    engine::log::StopCapture();
    // Read while the harness is still alive, since the catalogue belongs to its game.
    out.ids = Ids();
    return out;
}

// The text may stand anywhere in a line, so a test can give just the part of a message it cares
// about.
bool Logged(const Imported& i, const std::string& needle) {
    return std::any_of(i.log.begin(), i.log.end(),
                       [&](const std::string& line) { return line.find(needle) != std::string::npos; });
}

// Row 2 of the nine songs (line 3 of the file, after the header) replaced by `row`.
std::string WithSecondRow(const std::string& row) {
    std::vector<std::string> lines = NineSongs();
    // Replaced before the header goes in: index 1 is sg02-b now, and would be sg01-a after the
    // insertion.
    lines[1] = row;
    lines.insert(lines.begin(), kHeader);
    return Join(lines);
}

}  // namespace

TEST(SongDatabase, ABadRowIsSkippedWithItsLineAndColumnAndEveryGoodRowIsKept) {
    struct Case {
        const char* what;
        std::string row;
        std::string message;
    };
    // The beginning shared by the messages for rows that have an id. The row without one cannot
    // name its song, so its message is written out in full.
    const std::string at = "Invalid CSV: GameDatabase/SongCSVDatabase line 3 (song sg02-b), ";
    const Case cases[] = {
        {"a cost that is not a number", "sg02-b,Song b,Band,b,.mp3,Song02,local,abc,2,2,0,0",
         at + "column 8 \"cost\": \"abc\" is not a 32-bit whole number; the row is skipped"},
        {"a row of 11 cells", "sg02-b,Song b,Band,b,.mp3,Song02,local,0,2,2,0",
         at + "11 cells, 12 are needed; the row is skipped"},
        {"an order out of range", "sg02-b,Song b,Band,b,.mp3,Song02,local,0,2,99999999999,0,0",
         at + "column 10 \"order\": \"99999999999\" is not a 32-bit whole number"},
        {"an unlock type that names no state", "sg02-b,Song b,Band,b,.mp3,Song02,local,0,7,2,0,0",
         at + "column 9 \"unlock-type\": 7 names no lock state"},
        {"a negative cost", "sg02-b,Song b,Band,b,.mp3,Song02,local,-100,1,2,0,0",
         at + "column 8 \"cost\": a cost of -100 gems is negative"},
        {"an empty id", " ,Song b,Band,b,.mp3,Song02,local,0,2,2,0,0",
         "Invalid CSV: GameDatabase/SongCSVDatabase line 3, column 1 \"song-id\": the song has no id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Imported i = ImportText(WithSecondRow(c.row));
        // False means that something was not read, not that the list is empty: the other eight
        // songs are there and usable.
        EXPECT_FALSE(i.result) << "a skipped row is reported";
        EXPECT_EQ(i.ids, AllIdsBut("sg02-b"));
        EXPECT_TRUE(Logged(i, c.message)) << c.message;
    }
}

// The lines run: header 1, blank 2, sg01-a 3, sg10-x 4, sg02-b 5, blank 6, sg11-y 7, sg03-c 8. The
// two bad rows must be reported as 4 and 7, the numbers a text editor shows, and the first must
// not hide the second.
TEST(SongDatabase, LineNumbersCountBlankLinesAndEveryBadRowIsNamed) {
    std::vector<std::string> songs = NineSongs();
    const std::string text = kHeader + "\r\n\r\n" + songs[0] + "\r\n" +
                             "sg10-x,X,Band,x,.mp3,S,local,0,3,10,0,0\r\n" + songs[1] + "\r\n\r\n" +
                             "sg11-y,Y,Band,y,.mp3,S,local,0,2,11,0\r\n" + songs[2] + "\r\n";
    Imported i = ImportText(text);
    EXPECT_FALSE(i.result);
    EXPECT_EQ(i.ids, (std::vector<std::string>{"sg01-a", "sg02-b", "sg03-c"}));
    EXPECT_TRUE(Logged(i, "line 4 (song sg10-x), column 9 \"unlock-type\""));
    EXPECT_TRUE(Logged(i, "line 7 (song sg11-y), 11 cells"));
}

// The first line that is not blank is compared by its column names, ignoring case, surrounding
// spaces and line ending. Without a header that line is read as a song and the import still
// succeeds with a warning; a line that is neither header nor song makes the result false, though
// all nine songs are kept.
TEST(SongDatabase, TheHeaderIsKnownByItsColumnNames) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> ids;
        bool result;
        std::string warning;  // empty: nothing is logged
    };
    const std::vector<std::string> songs = NineSongs();
    const std::vector<std::string> all = AllIdsBut("");
    std::string upper = kHeader;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    const Case cases[] = {
        {"the expected header", kHeader + "\n" + Join(songs), all, true, ""},
        {"in capitals, with spaces and CRLF", " " + upper + " \r\n" + Join(songs, "\r\n"), all, true, ""},
        {"after blank lines", "\n\n" + kHeader + "\n" + Join(songs), all, true, ""},
        {"no header: the first song is kept", Join(songs), all, true,
         "GameDatabase/SongCSVDatabase has no header line; line 1 (song sg01-a) is read as a song"},
        {"a header of other names", "id,title,by\n" + Join(songs), all, false,
         "GameDatabase/SongCSVDatabase line 1 is neither the expected header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Imported i = ImportText(c.text);
        EXPECT_EQ(i.ids, c.ids);
        EXPECT_EQ(i.result, c.result);
        // A clean header must log neither kind of message, so both prefixes are checked.
        if (c.warning.empty()) {
            EXPECT_FALSE(Logged(i, "[CSV parser]"));
            EXPECT_FALSE(Logged(i, "Invalid CSV"));
        } else {
            EXPECT_TRUE(Logged(i, c.warning)) << c.warning;
        }
    }
}

// A missing file also returns false, but with an empty list, unlike a skipped row; the message
// names the file to look for.
TEST(SongDatabase, AMissingFileSaysItIsMissing) {
    Imported i = ImportText(std::nullopt);
    EXPECT_FALSE(i.result);
    EXPECT_TRUE(i.ids.empty());
    EXPECT_TRUE(
        Logged(i, "[CSV parser] Invalid CSV: the song database GameDatabase/SongCSVDatabase is missing"));
}

// The shipped database gives the very records the plain table reading gives, row for row, with
// nothing to report.
TEST(SongDatabase, TheShippedFileLoadsEveryRowAsThePlainTableReadsIt) {
    // Read straight from the shipped resources, for comparison with what the catalogue imports
    // from the same folder.
    auto text = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv");
    ASSERT_TRUE(text);
    auto table = CSVParser::ToTable(text, false, false);
    ASSERT_TRUE(table);
    // This harness runs on the shipped resources, not on the test fixtures, and its Boot scene
    // provides the catalogue.
    Harness h(Options(RAVLUNE_RESOURCE_DIR));
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_NE(Catalogue(), nullptr);
    engine::log::StartCapture();
    // The import is called directly, so the log captured around it covers this reading alone.
    EXPECT_TRUE(Catalogue()->ImportDatabase());
    EXPECT_FALSE(engine::log::CapturedContains("Invalid CSV"));
    EXPECT_FALSE(engine::log::CapturedContains("[CSV parser]"));
    engine::log::StopCapture();
    const auto& songs = Catalogue()->Songs;
    ASSERT_EQ(songs.size(), table->size());
    // Pins the number of shipped songs; adding or removing one in the database means changing this
    // number too.
    EXPECT_EQ(songs.size(), 9u);
    // Song and row are matched by position, so this comparison relies on the imported list having
    // the same order as the rows of the file.
    for (std::size_t r = 0; r < songs.size(); ++r) {
        SongData plain;
        ASSERT_TRUE(plain.Import((*table)[r]));
        const SongData& s = *songs[r];
        // std::tie compares all the text columns in one go by reference; the numbers follow in a
        // second comparison, so a failure shows which half differs.
        EXPECT_EQ(std::tie(s.ID, s.Name, s.Artist, s.FileName, s.FileExtension, s.SceneName, s.NameOnCloud),
                  std::tie(plain.ID, plain.Name, plain.Artist, plain.FileName, plain.FileExtension,
                           plain.SceneName, plain.NameOnCloud));
        EXPECT_EQ(
            std::tie(s.Cost, s.Status, s.Difficulty, s.IsHard, s.ProgressionRequirement),
            std::tie(plain.Cost, plain.Status, plain.Difficulty, plain.IsHard, plain.ProgressionRequirement));
    }
}
