/*
 * Merges a run's result into the profile's tables and saves it, with file errors turned into a log
 * entry and a false return. Both finalizers change everything first and save last, so one write
 * carries the whole result.
 */
#include "screens/gameover/LevelFinalizer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "meta/profile/Profile.h"
#include "songs/SongData.h"

namespace LevelFinalizer {

namespace {
// A new key takes the value as it is; an existing one only rises: 2 then 3 stores 3, 2 then 1
// keeps 2.
void KeepBest(std::map<std::string, std::int32_t>& table, const std::string& key, std::int32_t value) {
    auto [it, added] = table.try_emplace(key, value);
    if (!added) it->second = std::max(it->second, value);
}
}  // namespace

void FinalizeLevel(::Profile& profile, SongData& song, int stars, int score, bool hasSecondTimeline) {
    profile.UserProgression += 1;
    KeepBest(profile.Stars, song.ID, stars);
    KeepBest(profile.HighScore, song.ID, score);
    // The record holds the best stars (the song list shows them until its next refresh), not this
    // run's, which may be fewer.
    song.Stars = profile.Stars[song.ID];
    // Only ever switched on, so a later level without a second timeline does not lock it again.
    if (hasSecondTimeline) profile.AdvancedModeUnlocked = true;
    profile.IsFirstTime = false;
    Save(profile);
}

void FinalizeCustomLevel(::Profile& profile, const std::string& songPath, int stars, int score) {
    KeepBest(profile.Stars, songPath, stars);
    KeepBest(profile.HighScore, songPath, score);
    profile.IsFirstTime = false;
    Save(profile);
}

bool Save(::Profile& profile) {
    try {
        profile.Save();
        return true;
    } catch (const std::exception& e) {
        engine::log::Error(std::string("The profile could not be saved: ") + e.what());
        return false;
    }
}

}  // namespace LevelFinalizer
