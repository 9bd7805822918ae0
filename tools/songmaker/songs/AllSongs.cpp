/*
 * Calls each song function once and returns the plans by value, so a caller owns its copies.
 */
#include "songs/Songs.h"

namespace songmaker {

std::vector<SongPlan> AllSongs() {
    return {FirstLight(),    PaperLanterns(), TidalRush(),    NeonHarbor(), CopperHorizon(),
            StarlitParade(), GlassCanyon(),   StormCircuit(), QuietOrbit()};
}

}  // namespace songmaker
