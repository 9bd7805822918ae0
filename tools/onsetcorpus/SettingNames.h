// The detector's settings by the short names `compare` and `dump` take as name=value, for tuning
// runs (see docs/onset-analysis.md): `threshold`, `short`, `grid`, `pitch`, ... and `offset`, in
// milliseconds.
#pragma once

#include <string>

#include "audioanalysis/AnalysisSettings.h"

namespace onsetcorpus {

// Sets the named setting to `value` (a count or a flag from its number); false for a name it has not.
bool SetByName(sdk::audioanalysis::AnalysisSettings& settings, const std::string& name, float value);

}  // namespace onsetcorpus
