// The second timelines as the game loads them: the hard songs, and only they, have one; every
// obstacle acts on a note of the music after a warning a player can read; together they use every
// kind of spawner and chords; and they ask more down the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "ShippedSongs.h"
#include "SongSource.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "gameplay/BeatsController2.h"
#include "stage/spawn/Note2.h"

namespace {

// Load pairs a song's scene with its second timeline, and Rows gives the songs to go through. A
// song without such a timeline yields an empty Loaded, so a test has to check the scheduler or the
// number of notes before using them.
class SecondTimelines : public ::testing::Test {
protected:
    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_RESOURCE_DIR;
        o.audio = false;
        return o;
    }
    // gtest makes a new fixture object for each test, so every test gets its own harness, set up
    // before the body loads a prefab.
    engine::testkit::Harness harness_{Options()};

    // The scheduler and the notes are plain pointers into the prefab's objects, so they may be
    // used only while this struct lives.
    struct Loaded {
        engine::Prefab prefab;  // keeps the notes alive
        BeatsController2* scheduler = nullptr;
        std::vector<Note2*> notes;
    };
    // A missing file is a valid answer and returns a null scheduler without failing. A file that
    // is there but cannot be loaded fails the test through the EXPECT and then returns the same
    // empty result.
    static Loaded Load(const std::string& scene) {
        Loaded l;
        const std::string path = "SongData/" + scene + "/" + scene + " BeatsController2";
        // The disk check needs the resource folder and the .json ending, while LoadTemplate takes
        // the path without either.
        if (!std::filesystem::exists(std::string(RAVLUNE_RESOURCE_DIR) + "/" + path + ".json")) return l;
        std::string error;
        l.prefab = engine::Resources::LoadTemplate(path, &error);
        EXPECT_TRUE(l.prefab) << path << ": " << error;
        if (!l.prefab) return l;
        l.scheduler = l.prefab.Get()->GetComponent<BeatsController2>();
        l.notes = l.prefab.Get()->GetComponentsInChildren<Note2>(true);
        return l;
    }

    // An unreadable database gives an empty list. The tests then fail on their own minimum counts
    // instead of passing over nothing.
    static std::vector<levelgen::SongRow> Rows() {
        std::vector<std::string> errors;
        auto text = engine::ReadTextFile(RAVLUNE_RESOURCE_DIR "/GameDatabase/SongCSVDatabase.csv");
        return text ? levelgen::ReadDatabase(*text, errors) : std::vector<levelgen::SongRow>{};
    }
};

// Names the obstacle by its resource path, in the words the test of kinds looks for. The special
// cases come first because the path alone does not tell them apart.
std::string Kind(const Note2& n) {
    std::string t = n.ThingToSpawn.resourcePath;
    if (t.find("BulletSpawner") != std::string::npos &&
        n.Bullet.resourcePath.find("SnakeBullet") != std::string::npos)
        return "snake ring";
    if (t.find("CircleField") != std::string::npos) return n.RandomPosition ? "circles" : "placed circles";
    // Drops everything up to the first slash, so "A/LaserWarning" gives "LaserWarning". Without a
    // slash, npos + 1 wraps to 0 and the whole path is returned.
    return t.substr(t.find('/') + 1);
}

}  // namespace

TEST_F(SecondTimelines, HardSongsHaveOneOnTheirMusic) {
    const auto rows = Rows();
    ASSERT_FALSE(rows.empty());
    int withOne = 0;
    for (const levelgen::SongRow& row : rows) {
        SCOPED_TRACE(row.id);
        Loaded l = Load(row.sceneName);
        // Compared both ways: a hard song without a timeline fails, and so does an easy song with
        // one.
        ASSERT_EQ(l.scheduler != nullptr, row.isHard) << "hard songs, and only they, have a second timeline";
        if (!l.scheduler) continue;
        ++withOne;
        const auto song =
            std::find_if(Songs().begin(), Songs().end(), [&](const Song& s) { return s.id == row.id; });
        ASSERT_NE(song, Songs().end());
        ASSERT_GE(l.notes.size(), 6u);
        EXPECT_TRUE(l.scheduler->AutoSwitchMode);
        const double beat = l.scheduler->BeatDuration();
        // Starting below zero lets the first note have Order 0. Equal Orders pass too, which
        // chords need.
        float last = -1;
        for (const Note2* n : l.notes) {
            EXPECT_GE(n->Order, last) << "the scheduler takes the notes in the order they are listed";
            last = n->Order;
            // The main timeline is authored, so the music starts with the clock: a note acts at
            // (Order + Offset) beats.
            const double acts = (n->Order + l.scheduler->Offset) * beat;
            // Finds the first Easy note no earlier than 10 ms before the action; the next line
            // checks it is no later than 10 ms after. For an action at 12.507 s the search starts
            // at 12.497, finds a note at 12.500 and accepts it. The binary search needs the Easy
            // times in ascending order.
            auto it = std::lower_bound(song->easy.begin(), song->easy.end(), acts - 0.01);
            EXPECT_TRUE(it != song->easy.end() && *it <= acts + 0.01)
                << "a note at " << acts << " s acts on no note";
            EXPECT_GT(acts - n->PreparingTime * beat, 0) << "released after the song has begun";
            // In a song of 200 s the last action must come before 194 s.
            EXPECT_LT(acts, song->length * 0.97) << "acts before the level ends";
            const bool field = n->ThingToSpawn.resourcePath.find("BulletField") != std::string::npos;
            // Warnings of at least two beats at 200 BPM (a field's bullets fly in from above).
            if (!field) {
                // A beat at 200 BPM lasts 60 / 200 = 0.3 s, so two make 0.6 s. The limit is in
                // seconds, so a slower song may warn for fewer beats.
                EXPECT_GE(n->PreparingTime * beat, 0.6) << "at " << acts << " s";
            }
            EXPECT_TRUE(n->ThingToSpawn) << n->ThingToSpawn.resourcePath;
        }
    }
    // If no row were marked hard, the loop would pass without checking a note; this count prevents
    // that.
    EXPECT_GE(withOne, 3);
}

TEST_F(SecondTimelines, TogetherTheyUseEveryKindAndChords) {
    std::set<std::string> kinds;
    int chords = 0;
    for (const levelgen::SongRow& row : Rows()) {
        Loaded l = Load(row.sceneName);
        for (std::size_t i = 0; i < l.notes.size(); ++i) {
            kinds.insert(Kind(*l.notes[i]));
            // Counts neighbouring pairs, so three notes at one Order add two. Order is in beats,
            // and so is the tolerance.
            if (i > 0 && std::fabs(l.notes[i]->Order - l.notes[i - 1]->Order) < 0.005f) ++chords;
        }
    }
    for (const char* k : {"BulletSpawner", "snake ring", "circles", "placed circles", "LaserWarning",
                          "BigLaserWarning", "BulletField", "BulletFieldTrail"})
        EXPECT_EQ(kinds.count(k), 1u) << "no second timeline uses " << k;
    EXPECT_GE(chords, 3) << "notes released together";
}

TEST_F(SecondTimelines, ObstaclesComeCloserDownTheList) {
    auto rows = Rows();
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.order < b.order; });
    double previous = 0;
    int seen = 0;
    for (const levelgen::SongRow& row : rows) {
        Loaded l = Load(row.sceneName);
        if (l.notes.size() < 2) continue;
        SCOPED_TRACE(row.id);
        // Moments with something acting, per minute of the stretches they fill.
        std::vector<double> moments;
        for (const Note2* n : l.notes) {
            // Offset is left out: it moves all the notes equally, and only the gaps between them
            // are used.
            const double t = n->Order * l.scheduler->BeatDuration();
            // Notes of one chord become a single moment, so chords do not raise the density.
            if (moments.empty() || t - moments.back() > 0.01) moments.push_back(t);
        }
        double gaps = 0;
        int counted = 0;
        // Gaps of 8 s or more count as rests and are left out. Moments at 0, 2, 4, 20 and 22 s
        // give three gaps of 6 s in total, which is 30 per minute.
        for (std::size_t i = 1; i < moments.size(); ++i)
            if (moments[i] - moments[i - 1] < 8) gaps += moments[i] - moments[i - 1], ++counted;
        // Without a counted gap the division below would be by zero.
        ASSERT_GT(counted, 0);
        const double perMinute = 60.0 * counted / gaps;
        // Strictly greater, so two songs of equal density fail as well.
        EXPECT_GT(perMinute, previous) << "obstacles per minute " << perMinute;
        previous = perMinute;
        ++seen;
    }
    EXPECT_GE(seen, 3);
}
