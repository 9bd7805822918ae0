// The song analysis screen over the shipped game: an own MP3 (speech, made outside the team's
// tools) imported, analysed with truncated percentages and played as the own-song level; the same
// audio again taking its level from the cache; and files that cannot be played named in an "Error"
// box and dropped from the own songs, the files themselves untouched.
#include <nlohmann/json.hpp>

#include "OwnSongWorld.h"
#include "screens/analyze/AnalysedLevelCache.h"
#include "screens/browser/OwnSongImport.h"

using namespace own_song_test;
using Lumetra::ContentReader::NoteData;

namespace {

ContentReader* Reader() { return GameContext::Get<ContentReader>(); }

// Imports `path` as the browser does and steps until the own-song level runs (or the screen
// fails); returns every progress text shown on the way, and whether the level was a cached one.
struct Seen {
    // A text is added only when it differs from the one before, so a percentage that stays for
    // many frames gives one entry.
    std::vector<std::string> shown;
    // Holds the answer from the last frame in which the screen existed, and stays false if it
    // never opened.
    bool fromCache = false;
};
// Waits twice: first for the screen to open, then for the level to run or the screen to fail. The
// second wait does not report a timeout, so callers must check the active scene or the phase
// themselves before trusting the result.
Seen ImportAndWait(Game& g, const std::string& path) {
    Ravlune::OwnSongs::ImportSong(path);
    Seen seen;
    std::vector<std::string>& shown = seen.shown;
    EXPECT_TRUE(g.h.StepUntil([] { return Analysis() != nullptr; }, 60)) << "the analysis screen opens";
    g.h.StepUntil(
        [&] {
            // Fetched again in each step, because the screen goes away once the level takes over.
            // Text and cache flag are noted before the end condition is tested, so what the final
            // frame shows is recorded too.
            const AnalyzeUI* a = Analysis();
            if (a && a->progress && (shown.empty() || shown.back() != a->progress->text))
                shown.push_back(a->progress->text);
            if (a) seen.fromCache = a->FromCache();
            // Success needs both the level scene active and the analysis screen gone, so the
            // caller does not look at the level while the screen is still closing.
            return (!a && engine::SceneManager::GetActiveScene().name() == "CustomLevel") ||
                   (a && a->CurrentPhase() == AnalyzeUI::Phase::Failed);
        },
        engine::testkit::kWorkerDeadline);
    g.h.Step(2);
    return seen;
}

// Reads one JSON object per line and returns the parameters of the own-song starts in file order,
// so the last entry is the latest start. Parsing without exceptions turns a damaged line into a
// discarded value, which is skipped, and a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> SongStarts(const std::string& dataDir) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dataDir + "/analytics-events.jsonl");
    for (std::string line; std::getline(in, line);)
        if (auto j = nlohmann::json::parse(line, nullptr, false);
            !j.is_discarded() && j["event"] == "song_start" && j["params"]["type_song"] == "local_song")
            out.push_back(j["params"]);
    return out;
}

// Compares exactly, times included, without a tolerance: a level read back from the cache must
// equal the analysed one, not just resemble it. The size check comes first because the loop
// indexes both lists.
bool SameNotes(const std::vector<NoteData>& a, const std::vector<NoteData>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].timeAppear != b[i].timeAppear || a[i].type != b[i].type ||
            a[i].stringIndex != b[i].stringIndex || a[i].nodeID != b[i].nodeID ||
            a[i].isSlash != b[i].isSlash || a[i].numberNoteID != b[i].numberNoteID)
            return false;
    return true;
}

}  // namespace

// 0.999 is 99.9 percent and shows as 99%, so 100% appears only when the fraction reaches 1. Values
// outside 0 to 1 are clamped. NaN must be caught before the conversion to an integer, which C++
// leaves undefined for it.
TEST(AnalyzeScreen, ThePercentageIsTruncatedNeverRoundedUp) {
    struct Case {
        float fraction;
        const char* text;
    } cases[] = {{0, "0%"},   {0.0099f, "0%"}, {0.4999f, "49%"}, {0.5f, "50%"},        {0.999f, "99%"},
                 {1, "100%"}, {1.5f, "100%"},  {-0.2f, "0%"},    {std::nanf(""), "0%"}};
    for (const Case& c : cases) EXPECT_EQ(AnalyzeUI::ProgressText(c.fraction), c.text) << c.fraction;
}

TEST(AnalyzeScreen, AnOwnMp3IsAnalysedWithRisingPercentagesAndPlaysAsTheOwnSongLevel) {
    MusicFolder music;
    const std::string song = music.Add("Counting Song.mp3");
    Game g;
    const std::vector<std::string> shown = ImportAndWait(g, song).shown;
    // The helper also returns after a failure or a timeout, so the scene is checked before the
    // texts are judged.
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "CustomLevel");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), ". . .") << "while the screen opens";
    // Starting below zero lets a first reading of 0% pass.
    int last = -1;
    // Entry 0 is the placeholder checked above. From entry 1 on each text must end in a percent
    // sign, and std::stoi stops at that sign, so "49%" reads as 49.
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        ASSERT_EQ(shown[i].back(), '%');
        int percent = std::stoi(shown[i]);
        EXPECT_GE(percent, last) << "never backwards";
        last = percent;
    }
    // Three entries are the placeholder and at least two different percentages.
    EXPECT_GE(shown.size(), 3u) << "the percentage moved through the analysis";

    GameState* game = GameContext::State();
    EXPECT_TRUE(game->CustomLevel);
    EXPECT_EQ(game->TargetSceneName, "CustomLevel");
    EXPECT_GT(Reader()->LevelData().size(), 10u) << "a dozen spoken words give notes";
    AudioManager* catalogue = Game::Catalogue();
    ASSERT_TRUE(catalogue->Song);
    // The song takes its name from the file, without the extension.
    EXPECT_EQ(catalogue->Song->name, "Counting Song");
    EXPECT_EQ(menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths, std::vector<std::string>{song});
    std::vector<nlohmann::json> starts = SongStarts(g.h.DataDir());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["song_id"], "local_song");
    // The number in front follows the song's place among the own songs: 1a for the only one here,
    // 2a for the second one in the next test.
    EXPECT_EQ(starts[0]["level"], "1a");
    EXPECT_EQ(starts[0]["item_source"], "Others");
    EXPECT_EQ(starts[0]["unlock"], "Default") << "exactly one own song";
}

TEST(AnalyzeScreen, TheSameAudioImportedAgainTakesItsLevelFromTheCacheWhateverItsName) {
    MusicFolder music;
    const std::string first = music.Add("first.mp3");
    const std::string copy = music.Add("elsewhere/renamed copy.mp3");
    Game g;
    EXPECT_FALSE(ImportAndWait(g, first).fromCache);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "CustomLevel");
    ASSERT_FALSE(Analysis());
    // A copy, not a reference, because the loop below clears the reader's own list before each
    // import.
    const std::vector<NoteData> analysed = Reader()->LevelData();
    const float tempo = Reader()->AnalysedTempo();
    const std::string key = Ravlune::OwnSongs::AnalysedLevelCache::KeyOfFile(first);
    const std::string entry = g.h.DataDir() + "/OwnSongLevels/" + key + ".json";
    // The damage case writes to this very path, so it must be the entry the game really uses. With
    // a wrong path the cache would stay intact and that case would test nothing.
    ASSERT_TRUE(fs::exists(entry));

    // The cases build on each other and must keep their order: the first finds the entry of the
    // first import, the second cuts its JSON short and forces a new analysis, and the third finds
    // the entry which that analysis wrote.
    struct Case {
        const char* name;
        std::function<void()> before;
        bool fromCache;
    } cases[] = {
        {"a copy under another name", [] {}, true},
        {"the cache entry damaged", [&] { std::ofstream(entry) << "{\"format\": 1, \"notes\": [[1, 2"; },
         false},
        {"the entry written again after the damage", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Emptied so that notes left from the round before cannot pass for the result of this
        // import.
        Reader()->LevelData().clear();
        EXPECT_EQ(ImportAndWait(g, copy).fromCache, c.fromCache);
        ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "CustomLevel");
        EXPECT_TRUE(SameNotes(Reader()->LevelData(), analysed)) << "the same level as the analysis made";
        EXPECT_EQ(Reader()->AnalysedTempo(), tempo);
    }
    std::vector<nlohmann::json> starts = SongStarts(g.h.DataDir());
    // One start from the first import and one from each of the three cases: a level from the cache
    // is reported like an analysed one.
    ASSERT_EQ(starts.size(), 4u);
    EXPECT_EQ(starts.back()["unlock"], "Ads") << "more than one own song";
    EXPECT_EQ(starts.back()["level"], "2a") << "the copy is the second own song";
}

TEST(AnalyzeScreen, TheCacheIsUsedOnlyForTheSameBytes) {
    MusicFolder music;
    const std::string song = music.Add("song.mp3");
    const std::string key = Ravlune::OwnSongs::AnalysedLevelCache::KeyOfFile(song);
    EXPECT_EQ(key.size(), 64u);
    std::string bytes = ReadAll(song);
    // Flips the lowest bit of the last byte. The length and all bytes before it stay the same, so
    // the key has to depend on the content right to the end.
    bytes.back() ^= 1;
    const std::string changed = music.root + "changed.mp3";
    std::ofstream(changed, std::ios::binary) << bytes;
    EXPECT_NE(Ravlune::OwnSongs::AnalysedLevelCache::KeyOfFile(changed), key) << "one bit differs";
    std::string error;
    // A file that cannot be read gives an empty key and an error naming the file.
    EXPECT_EQ(Ravlune::OwnSongs::AnalysedLevelCache::KeyOfFile(music.root + "missing.mp3", &error), "");
    EXPECT_NE(error.find("missing.mp3"), std::string::npos) << error;

    Ravlune::OwnSongs::AnalysedLevelCache cache(music.root + "cache");
    // Store and Find both refuse a key with path parts in it, so the key cannot lead out of the
    // cache folder.
    EXPECT_FALSE(cache.Store("../../escape", {}, &error)) << "a key is never a path";
    EXPECT_FALSE(fs::exists(music.root + "escape.json"));
    EXPECT_FALSE(cache.Find("../../escape"));
}

TEST(AnalyzeScreen, ALevelKeptByAnotherAnalysisIsStale) {
    using Ravlune::OwnSongs::AnalysedLevelCache;
    const std::string ours = AnalysedLevelCache::GeneratorFingerprint();
    EXPECT_EQ(AnalysedLevelCache::FingerprintOf({}), ours) << "the same analysis, the same fingerprint";
    // Each variant changes one setting of the defaults, so a failure names the part the
    // fingerprint misses. The new values must differ from the defaults: if a default ever became 0
    // for gridSupport or 1 for gridMinConfidence, that case would compare equal settings and need
    // another value.
    sdk::audioanalysis::AnalysisSettings noGrid, otherFunction, otherTempoUse;
    noGrid.gridSupport = 0.0f;
    otherFunction.bandCompression /= 2.0f;
    otherTempoUse.gridMinConfidence = 1.0f;  // the grid never trusted: the tempo's part changes
    for (const auto& [what, settings] : {std::pair{"no onsets from the grid", noGrid},
                                         std::pair{"another detection function", otherFunction},
                                         std::pair{"another use of the tempo", otherTempoUse}})
        EXPECT_NE(AnalysedLevelCache::FingerprintOf(settings), ours) << what;
}

TEST(AnalyzeScreen, AFileThatCannotBePlayedIsNamedThenLeavesTheOwnSongsUntouchedOnDisk) {
    MusicFolder music;
    struct Case {
        const char* fixture;  // "" for a file that is not there
        std::string message;
    } cases[] = {
        {"counting22050.mp3",
         "Unsupported audio. Please make sure your song has the sample rate from 44100Hz."},
        {"notes.mp3", "The file is not MP3 audio"},
        {"", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The prefix keeps the broken copy apart from good.mp3 in the same folder. For the empty
        // fixture nothing is created, so the path names a file that does not exist.
        const std::string path =
            *c.fixture ? music.Add(std::string("bad-") + c.fixture, c.fixture) : music.root + "vanished.mp3";
        // Read before the game starts, to be compared with the file after the screen has closed.
        const std::string bytes = *c.fixture ? ReadAll(path) : "";
        const std::string good = music.Add("good.mp3");
        // Imported twice (two entries of the own-songs tab), beside a good song; a file that is
        // not there leaves the profile's list when it loads, and comes back with the import.
        Game g([&](::Profile& p) { p.LocalSongPaths = {path, good}; });
        ImportAndWait(g, path);
        AnalyzeUI* screen = Analysis();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->CurrentPhase(), AnalyzeUI::Phase::Failed);
        MessageBoxUI* box = g.Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Title->text, "Error");
        EXPECT_NE(box->Content->text.find(c.message), std::string::npos) << box->Content->text;
        // The profile is read from disk while the box is still open, and a profile without a list
        // counts as an empty one.
        const std::vector<std::string> before =
            menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths.value_or(std::vector<std::string>{});
        EXPECT_EQ(std::count(before.begin(), before.end(), path), *c.fixture ? 2 : 1)
            << "nothing leaves before the player has read why";
        Game::Tap(box->OkButton.Get());
        // The saved list is checked only after the screen has unloaded, since it is pressing OK
        // that leads to the removal.
        ASSERT_TRUE(g.h.StepUntil([] { return !Loaded(AnalyzeUI::kSceneName); }, 120)) << "the screen closes";
        // The removal goes by path, not by entry: both entries of a file imported twice are gone,
        // and the good song stays.
        EXPECT_EQ(menu_test::SavedProfile(g.h.DataDir()).LocalSongPaths, std::vector<std::string>{good});
        // A failed import must not leave the game set to the own-song level.
        EXPECT_FALSE(GameContext::State()->CustomLevel);
        if (*c.fixture) {
            EXPECT_EQ(ReadAll(path), bytes) << "the player's file is never changed";
        }
        EXPECT_TRUE(fs::exists(good));
    }
}
