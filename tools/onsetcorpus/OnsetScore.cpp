/*
 * Counts how many detected onsets pair up with true ones and derives precision, recall, F-measure
 * and mean offset. ScoreOnsets handles one song, Pool adds up several, and both end in Finish,
 * which needs the three counts set first.
 */
#include "OnsetScore.h"

#include <cmath>

namespace onsetcorpus {
namespace {
void Finish(OnsetScore& s) {
    // Empty lists avoid a division by zero: with no truth and no detections both ratios are 1,
    // while missing every true onset gives precision 0.
    s.precision = s.detected ? static_cast<double>(s.matched) / s.detected : (s.truth ? 0.0 : 1.0);
    s.recall = s.truth ? static_cast<double>(s.matched) / s.truth : 1.0;
    s.fMeasure = (s.precision + s.recall) > 0 ? 2 * s.precision * s.recall / (s.precision + s.recall) : 0.0;
}
}  // namespace

OnsetScore ScoreOnsets(const std::vector<double>& truth, const std::vector<double>& detected,
                       double tolerance) {
    OnsetScore s;
    s.truth = static_cast<int>(truth.size());
    s.detected = static_cast<int>(detected.size());
    double offsetSum = 0.0;
    std::size_t i = 0, j = 0;
    while (i < truth.size() && j < detected.size()) {
        // With truth {1.0, 2.0}, detections {0.5, 1.02} and tolerance 0.05, 0.5 is skipped and
        // 1.02 matches 1.0.
        const double d = detected[j] - truth[i];
        if (std::abs(d) <= tolerance) {
            ++s.matched;
            offsetSum += d;
            ++i;
            ++j;
        } else if (d < 0) {
            ++j;  // a detection before any truth it could serve
        } else {
            ++i;  // a truth onset no detection reached
        }
    }
    s.meanOffset = s.matched ? offsetSum / s.matched : 0.0;
    Finish(s);
    return s;
}

OnsetScore Pool(const std::vector<OnsetScore>& scores) {
    OnsetScore p;
    double offsetSum = 0.0;
    for (const OnsetScore& s : scores) {
        p.truth += s.truth;
        p.detected += s.detected;
        p.matched += s.matched;
        // Mean times count restores the song's offset sum.
        offsetSum += s.meanOffset * s.matched;
    }
    p.meanOffset = p.matched ? offsetSum / p.matched : 0.0;
    Finish(p);
    return p;
}

}  // namespace onsetcorpus
