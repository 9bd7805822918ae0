/*
 * Walks the rows of a timeline in order, carrying the set of lanes a player could be in. In each
 * row a free lane is kept only if a carried lane lies within the shift that the time gap allows.
 * The check stops at the first row that fails, and an empty timeline passes.
 */
#include "Lanes.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

LaneSet Blocked(const Row& row) {
    LaneSet s;
    for (const Block& b : row.blocks) {
        s.set(static_cast<std::size_t>(b.lane));
        if (b.type != BlockType::Gravity) continue;
        // A falling block sweeps every lane between its own and the edge it falls to.
        const bool left = b.gravityDirection == 1;
        // A block in lane 3 with direction 1 sets 3, 2 and 1; with another direction it sets 3 to
        // 9.
        for (int l = b.lane; l >= 1 && l <= kLanes; l += left ? -1 : 1) s.set(static_cast<std::size_t>(l));
    }
    return s;
}

int MaxShift(double seconds) {
    // A gap of 0.5 s allows 4 lanes; 0.1 s rounds down to 0 and is raised to 2.
    return std::max(kMinShift, static_cast<int>(std::floor(seconds * kLanesPerSecond)));
}

std::string CheckPath(const std::vector<Row>& rows) {
    LaneSet reachable;
    for (int l = 1; l <= kLanes; ++l) reachable.set(static_cast<std::size_t>(l));
    double last = -1e9;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        LaneSet blocked = Blocked(row);
        if (static_cast<int>(blocked.count()) > kMaxBlockedLanes)
            return "row " + std::to_string(i) + " blocks more than " + std::to_string(kMaxBlockedLanes) +
                   " lanes";
        int shift = i == 0 ? kLanes : MaxShift(row.time - last);
        LaneSet next;
        for (int l = 1; l <= kLanes; ++l) {
            if (blocked.test(static_cast<std::size_t>(l))) continue;
            for (int r = std::max(1, l - shift); r <= std::min(kLanes, l + shift); ++r)
                if (reachable.test(static_cast<std::size_t>(r))) next.set(static_cast<std::size_t>(l));
        }
        if (next.none())
            return "row " + std::to_string(i) + " has no free lane within reach of the row before";
        // Only lanes actually reached carry over, so a free lane that was cut off can't serve the
        // next row.
        reachable = next;
        last = row.time;
    }
    return {};
}

}  // namespace levelgen
