// The committed templates are exactly what the level generator makes from the committed songs,
// so a chart changed without regenerating the levels fails here.
#include <gtest/gtest.h>

#include "LevelGen.h"
#include "SongSource.h"
#include "engine/core/Resources.h"

TEST(LevelGenerator, CommittedTemplatesAreWhatItMakes) {
    levelgen::Generated g = levelgen::GenerateAll(RAVLUNE_SOURCE_ROOT);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g.errors.empty()) << g.errors.front();
    auto db = engine::ReadTextFile(std::string(RAVLUNE_SOURCE_ROOT) +
                                   "/resources/GameDatabase/SongCSVDatabase.csv");
    ASSERT_TRUE(db);
    std::vector<std::string> refused;
    std::size_t hard = 0, rows = 0;
    for (const auto& row : levelgen::ReadDatabase(*db, refused)) {
        ++rows;
        hard += row.isHard ? 1 : 0;
    }
    // Ten songs, two of them hard, give 10 + 2 + 1 = 13 files.
    EXPECT_EQ(g.files.size(), rows + hard + 1)
        << "every song, a second timeline for each hard song, and the own-song level";
    // The loop below looks only at files the generator makes, so a leftover template would pass it
    // unseen.
    EXPECT_EQ(levelgen::StrayTemplates(RAVLUNE_SOURCE_ROOT, g), std::vector<std::string>{})
        << "templates the generator no longer makes would still be played";
    for (const auto& f : g.files) {
        auto have = engine::ReadTextFile(std::string(RAVLUNE_SOURCE_ROOT) + "/" + f.path);
        // A missing file ends the test, since have is dereferenced next; a stale one lets the loop
        // go on to name others.
        ASSERT_TRUE(have) << f.path << " is missing; run levelgen";
        EXPECT_TRUE(*have == f.text) << f.path << " is stale; run levelgen";
    }
}

TEST(LevelGenerator, RefusesDatabaseNamesThatLeaveTheirFolder) {
    std::vector<std::string> errors;
    auto rows = levelgen::ReadDatabase(
        "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
        "progression\n"
        "a,A,X,fine,.mp3,Song01,local,0,2,1,0,0\n"
        "b,B,X,fine,.mp3,../../etc,local,0,2,2,0,0\n"
        "c,C,X,../x,.mp3,Song03,local,0,2,3,0,0\n"
        "d,D,X,fine,.mp3,Song04,a/b,0,2,4,0,0\n",
        errors);
    // Row b climbs out through its scene name, c through its file name, and d has a slash in its
    // cloud name. Each gives one error and no row, which leaves a.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].sceneName, "Song01");
    EXPECT_EQ(errors.size(), 3u);
}
