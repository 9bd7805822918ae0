#pragma once
// Records a run's result in the player's profile and writes it to the save file at once: the best
// stars and score of the song, the progression counter, the advanced mode, and the end of the
// player's first game (so the tutorial is not played again whatever the player does next).
#include <string>

class Profile;
class SongData;

namespace LevelFinalizer {

// A song of the database: progression +1; the song's best stars; the best stars and score under
// the song's ID; the advanced mode once a level with a second timeline has been played.
void FinalizeLevel(::Profile& profile, SongData& song, int stars, int score, bool hasSecondTimeline);

// The player's own song, keyed by its file path: best stars and score only.
void FinalizeCustomLevel(::Profile& profile, const std::string& songPath, int stars, int score);

// Writes the profile; a failure is logged (the screen carries on) and returns false.
bool Save(::Profile& profile);

}  // namespace LevelFinalizer
