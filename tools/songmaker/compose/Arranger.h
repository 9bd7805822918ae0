#pragma once
// Turns a SongPlan into a Composition: drums, bass, chords, pad and lead, section by section.
// Sections shape the energy: intros and breaks thin out, builds roll up, drops play everything.
#include "compose/SongPlan.h"
#include "midi/Composition.h"

namespace songmaker {

Composition Arrange(const SongPlan& plan);

}  // namespace songmaker
