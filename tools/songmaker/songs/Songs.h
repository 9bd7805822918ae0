#pragma once
// Every song of the game, one composition per file. The order here is the order they are built in;
// the song list itself is sorted by each song's `order`.
#include <vector>

#include "compose/SongPlan.h"

namespace songmaker {

SongPlan FirstLight();
SongPlan PaperLanterns();
SongPlan TidalRush();
SongPlan NeonHarbor();
SongPlan CopperHorizon();
SongPlan StarlitParade();
SongPlan GlassCanyon();
SongPlan StormCircuit();
SongPlan QuietOrbit();

std::vector<SongPlan> AllSongs();

}  // namespace songmaker
