// The song events: each call's event name, its parameters in order, the own-song rule, the
// unlock texts, and what happens without the services.
#include <gtest/gtest.h>

#include <functional>

#include "AnalyticsTestSupport.h"
#include "engine/core/Log.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"

using namespace analytics_test;
using Talmer::Services::FirebaseManager;
using Talmer::Services::SongContext;
using Source = FirebaseManager::ItemSource;
using Unlock = FirebaseManager::UnlockType;
using SongType = FirebaseManager::SongType;
using Continue = FirebaseManager::ContinueType;

namespace {
// Calls the song events of FirebaseManager and reads the resulting lines back from the events
// file. The first test runs a table of calls and compares event names and key order by position;
// the next ones check the texts sent as values and the replacement of an own song's details.
// SongContext, which derives level, type and unlock from a song's index and state, is checked
// without any event, and the last test makes a call with no container. The key lists here are
// shared by the table's rows.
const std::vector<std::string> kSong = {"song_id", "song_name", "type_song", "level", "unlock"};
const std::vector<std::string> kSongFrom = {"song_id", "song_name",   "type_song",
                                            "level",   "item_source", "unlock"};
// The song fields without item_source, followed by the figures of the run. The fail event sends
// these same keys and adds three more.
const std::vector<std::string> kResult = {"song_id",   "song_name",     "type_song", "level",
                                          "unlock",    "progress",      "score",     "playtime",
                                          "note_midi", "playtime_midi", "currency",  "type_currency"};
// Both lists are taken by value, so the shared constant lists stay unchanged when a row adds its
// own keys.
std::vector<std::string> Plus(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(SongEvents, EveryCallSendsItsEventWithItsParametersInOrder) {
    struct Case {
        const char* event;
        std::vector<std::string> keys;
        std::function<void()> call;
    };
    // The table's lambdas hold these by reference and run only further down, so they must stay in
    // the same scope as the table.
    const bool db = false;
    const std::string id = "tm01", name = "Midnight";
    const SongType t = SongType::song_list;
    // The row order is also the order in which the lines are written, and the check below relies
    // on it. The song_unlock row spells out its keys because there item_source comes after unlock,
    // unlike in kSongFrom.
    const Case cases[] = {
        {"song_start", kSongFrom,
         [&] { FirebaseManager::LogEvent_SongStart(db, id, name, t, 3, Source::Songlist, Unlock::Ads); }},
        {"song_end", kSong, [&] { FirebaseManager::LogEvent_SongEnd(db, id, name, t, 3, Unlock::Ads); }},
        {"song_result", kResult,
         [&] {
             // This test compares only the keys of the figures; their values are checked in the
             // next test.
             FirebaseManager::LogEvent_SongResult(db, id, name, t, 3, Unlock::Ads, 57, 120, 33, 12, 20, 7,
                                                  "gem");
         }},
        {"song_fail", Plus(kResult, {"challenge", "obstacle", "AbleToContinue"}),
         [&] {
             FirebaseManager::LogEvent_SongFail(db, id, name, t, 3, Unlock::Ads, 57, 120, 33, 12, 20, 7,
                                                "gem", "normal", "block", Continue::No);
         }},
        {"song_revive", kSong,
         [&] { FirebaseManager::LogEvent_SongRevive(db, id, name, t, 3, Unlock::Ads); }},
        {"song_suggest_show", kSongFrom,
         [&] {
             FirebaseManager::LogEvent_SongSuggestShow(db, id, name, t, 3, Source::Suggestion, Unlock::Ads);
         }},
        {"song_suggest_click", kSongFrom,
         [&] {
             FirebaseManager::LogEvent_SongSuggestClick(db, id, name, t, 3, Source::Suggestion, Unlock::Ads);
         }},
        {"song_preview", kSongFrom,
         [&] { FirebaseManager::LogEvent_SongPreview(db, id, name, t, 3, Source::Songlist, Unlock::Ads); }},
        {"song_preview_click", kSongFrom,
         [&] {
             FirebaseManager::LogEvent_SongPreviewClick(db, id, name, t, 3, Source::Songlist, Unlock::Ads);
         }},
        {"song_impression", kSong,
         [&] { FirebaseManager::LogEvent_SongImpression(db, id, name, t, 3, Unlock::Ads); }},
        {"song_click", kSongFrom,
         [&] { FirebaseManager::LogEvent_SongClick(db, id, name, t, 3, Source::Songlist, Unlock::Ads); }},
        {"song_ap", Plus(kSongFrom, {"response_time"}),
         [&] { FirebaseManager::LogEvent_SongAP(db, id, name, t, 3, Source::Songlist, Unlock::Ads, 9); }},
        {"continue_impression", kSongFrom,
         [&] {
             FirebaseManager::LogEvent_ContinueImpression(db, id, name, t, 3, Source::Replay, Unlock::Ads);
         }},
        {"song_unlock",
         {"song_id", "song_name", "type_song", "level", "unlock", "item_source", "num_accumulate"},
         [&] { FirebaseManager::LogEvent_SongUnlock(db, id, name, t, 3, Source::Songlist, Unlock::Ads, 2); }},
    };
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    EnabledAnalytics(h);
    // Switching on has already written an event, so the rows' events start at this offset: row i
    // is found at before + i.
    std::size_t before = Events(h.DataDir()).size();
    for (const auto& c : cases) c.call();
    auto events = Events(h.DataDir());
    // A fatal check, because the loop below indexes by row and would run past the end if a call
    // had sent nothing.
    ASSERT_EQ(events.size(), before + std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Json& e = events[before + i];
        EXPECT_EQ(e["event"], cases[i].event);
        // The whole key list has to match, so an unfilled field sent as an extra key fails just as
        // a missing or misplaced one does.
        EXPECT_EQ(Keys(e["params"]), cases[i].keys)
            << cases[i].event << ": only the fields its call filled, in order";
        EXPECT_EQ(e["params"]["song_id"], "tm01");
        // The level stays a plain "3" because the calls pass false for the own-song flag.
        EXPECT_EQ(e["params"]["level"], "3");
        EXPECT_EQ(e["params"]["unlock"], "Ads");
    }
}

TEST(SongEvents, ValuesAreSentAsTheirTexts) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    EnabledAnalytics(h);
    // The figures all differ, so two swapped arguments would show. In order they are progress 157,
    // score 4200, playtime 61, note_midi 88, playtime_midi 93 and currency 15.
    FirebaseManager::LogEvent_SongFail(false, "tm01", "Midnight", SongType::song_list, 12,
                                       Unlock::Currency_Soft, 157, 4200, 61, 88, 93, 15, "gem", "normal",
                                       "laser", Continue::Yes);
    FirebaseManager::LogEvent_SongUnlock(false, "tm02", "Dawn", SongType::song_list, 2, Source::Suggestion,
                                         Unlock::Currency_Hard, 3);
    auto events = Events(h.DataDir());
    ASSERT_GE(events.size(), 2u);
    // The unlock event was logged last, so the fail event is the one before it. The references
    // point into the events vector, which has to outlive them.
    const Json& fail = events[events.size() - 2]["params"];
    // The ordered type makes this comparison depend on the order of the entries as well as on
    // their texts.
    const Json expected = {{"song_id", "tm01"},
                           {"song_name", "Midnight"},
                           {"type_song", "song_list"},
                           {"level", "12"},
                           {"unlock", "Currency - Soft"},
                           {"progress", "157"},
                           {"score", "4200"},
                           {"playtime", "61"},
                           {"note_midi", "88"},
                           {"playtime_midi", "93"},
                           {"currency", "15"},
                           {"type_currency", "gem"},
                           {"challenge", "normal"},
                           {"obstacle", "laser"},
                           {"AbleToContinue", "Yes"}};
    EXPECT_EQ(fail, expected) << "32-bit integers reach the analytics package as text";
    const Json& unlock = events.back()["params"];
    EXPECT_EQ(unlock["unlock"], "Currency - Hard");
    EXPECT_EQ(unlock["item_source"], "Suggestion");
    EXPECT_EQ(unlock["num_accumulate"], "3");
}

TEST(SongEvents, AnOwnSongIsReportedAsLocalSongWithTheLevelSuffix) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    EnabledAnalytics(h);
    // With the own-song flag set, neither the path nor the title is sent: both ID and name become
    // "local_song", and level 4 becomes "4a".
    FirebaseManager::LogEvent_SongStart(true, "/music/mine.mp3", "Mine", SongType::local_song, 4,
                                        Source::Others, Unlock::Ads);
    // The context takes an index from zero while the level counts from one, so index 0 is sent as
    // "1a".
    FirebaseManager::LogEvent_SongEnd(SongContext::ForOwnSong(0));
    auto events = Events(h.DataDir());
    ASSERT_GE(events.size(), 2u);
    const Json& start = events[events.size() - 2]["params"];
    EXPECT_EQ(start["song_id"], "local_song");
    EXPECT_EQ(start["song_name"], "local_song");
    EXPECT_EQ(start["level"], "4a");
    EXPECT_EQ(start["type_song"], "local_song");
    EXPECT_EQ(start["item_source"], "Others");
    const Json& end = events.back()["params"];
    EXPECT_EQ(end["level"], "1a");
    EXPECT_EQ(end["unlock"], "Default") << "the first own song is free";
}

// Checks the derived fields directly on the context, so no harness or container is needed.
TEST(SongEvents, SongContextRules) {
    struct Case {
        SongContext context;
        bool local;
        const char* id;
        SongType type;
        int level;
        Unlock unlock;
    };
    // The level is the index plus one: 0 gives 1, 4 gives 5. For database songs the unlock follows
    // the state: locked by ads gives Ads, locked by gems gives Currency_Soft, and both Unlocked
    // and Hidden give Default. For own songs it follows the index: 0 gives Default, 3 gives Ads.
    const Case cases[] = {
        {SongContext::ForDatabaseSong("tm01", "Midnight", 0, SongStates::LockedByAds), false, "tm01",
         SongType::song_list, 1, Unlock::Ads},
        {SongContext::ForDatabaseSong("tm02", "Dawn", 4, SongStates::LockedByGems), false, "tm02",
         SongType::song_list, 5, Unlock::Currency_Soft},
        {SongContext::ForDatabaseSong("tm03", "Noon", 7, SongStates::Unlocked), false, "tm03",
         SongType::song_list, 8, Unlock::Default},
        {SongContext::ForDatabaseSong("tm04", "Dusk", 2, SongStates::Hidden), false, "tm04",
         SongType::song_list, 3, Unlock::Default},
        {SongContext::ForOwnSong(0), true, "local_song", SongType::local_song, 1, Unlock::Default},
        {SongContext::ForOwnSong(3), true, "local_song", SongType::local_song, 4, Unlock::Ads},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.context.isLocalSong, c.local) << c.id;
        EXPECT_EQ(c.context.songId, c.id);
        EXPECT_EQ(c.context.songType, c.type) << c.id;
        EXPECT_EQ(c.context.level, c.level) << c.id;
        EXPECT_EQ(c.context.unlock, c.unlock) << c.id;
    }
    EXPECT_EQ(FirebaseManager::LevelText(true, 4), "4a");
    EXPECT_EQ(FirebaseManager::LevelText(false, 4), "4");
    const char* texts[] = {"Default", "Progression", "Ads", "Currency - Soft", "Currency - Hard", "Gift"};
    // Casting 0 to 5 ties the texts to the numeric order of UnlockType, so reordering its
    // enumerators fails here as well. The texts are C strings, hence the comparison by content.
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(FirebaseManager::UnlockText(static_cast<Unlock>(i)), texts[i]);
}

TEST(SongEvents, WithoutTheServicesTheCallIsLoggedAndDropped) {
    engine::testkit::Harness h(Options());
    ContainerReset reset;
    engine::log::StartCapture();
    // No container has been made in this test, so the call finds no service to pass the event to;
    // it must log that and return without throwing.
    EXPECT_NO_THROW(FirebaseManager::LogEvent_SongRevive(false, "tm01", "Midnight", SongType::song_list, 1,
                                                         Unlock::Default));
    EXPECT_TRUE(engine::log::CapturedContains("[FirebaseManager] LogEvent_SongRevive()"));
    EXPECT_TRUE(engine::log::CapturedContains("engagement context is missing"));
    // Reading a file that does not exist gives no lines, so this holds whether the events file is
    // absent or just has no events.
    EXPECT_TRUE(Events(h.DataDir()).empty());
}
