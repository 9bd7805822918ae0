// Scores detected onsets against known ones: one-to-one matching within a tolerance.
#pragma once

#include <vector>

namespace onsetcorpus {

struct OnsetScore {
    int truth = 0;
    int detected = 0;
    int matched = 0;
    double precision = 0.0;
    double recall = 0.0;
    double fMeasure = 0.0;
    double meanOffset = 0.0;  // seconds, detected minus truth over the matched pairs
};

// Both lists sorted ascending, in seconds. Each truth onset is matched with at most one
// detection and the other way round; the greedy sweep in time order finds the largest such
// matching when every pair shares one tolerance.
OnsetScore ScoreOnsets(const std::vector<double>& truth, const std::vector<double>& detected,
                       double tolerance);

// Pools several songs' scores (sums counts; offset weighted by matches).
OnsetScore Pool(const std::vector<OnsetScore>& scores);

}  // namespace onsetcorpus
