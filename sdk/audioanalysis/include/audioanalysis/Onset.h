// One detected note onset.
#pragma once

namespace sdk::audioanalysis {

struct Onset {
    float timestamp = 0.0f;  // seconds from the start of the clip
    float strength = 0.0f;   // the detection function's value at the onset (larger is a harder attack)
};

}  // namespace sdk::audioanalysis
