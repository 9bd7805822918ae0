#include "gameplay/automation/LaneReach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stage/obstacles/MovingBlock.h"

namespace Ravlune::Automation {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

float LaneX(int lane, const AvatarReach& reach) {
    return (static_cast<float>(lane) - 5.0f) * reach.laneSpacing;
}

// The x range a moving block starting in `lane` sweeps from `above` units above the avatar until
// its row has passed it, stepped as the block steps itself (frame by frame, from rest, bouncing at
// the edges), and the ways it heads as it arrives. It first heads for the view's middle, which
// follows the avatar within half a unit; a block that starts that close to the middle may go
// either way, so both are swept.
void SweepMovingBlock(int lane, float lineSpeed, float above, const AvatarReach& reach, float& lo, float& hi,
                      bool& headsLeft, bool& headsRight) {
    const float x0 = LaneX(lane, reach);
    const float arrive = reach.travel / lineSpeed, half = reach.HalfWindow(lineSpeed);
    const float from = arrive - std::max(half, above / lineSpeed);
    const float target = 0.5f * lineSpeed;
    for (int dir : {-1, 1}) {
        // The view's middle lies within [-0.5, 0.5]; from outside that the way is certain.
        if ((x0 > 0.5f && dir > 0) || (x0 < -0.5f && dir < 0)) continue;
        float x = x0, speed = dir * target, buffer = 0;
        int flip = 0;
        for (float t = 0; t <= arrive + half + kFrame; t += kFrame) {
            if (t >= from) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
            x += buffer * kFrame;
            if ((x >= MovingBlock::kEdge || x <= -MovingBlock::kEdge) && flip == 0) {
                flip = 1;
                speed = -speed;
            }
            if (flip == 1 && x > -MovingBlock::kEdge && x < MovingBlock::kEdge) flip = 0;
            float step = MovingBlock::kAcceleration * kFrame;
            buffer = buffer < speed ? std::min(buffer + step, speed) : std::max(buffer - step, speed);
        }
        (buffer < 0 ? headsLeft : headsRight) = true;
    }
}

LaneSet AllLanes() {
    LaneSet s;
    for (int l = 1; l <= 9; ++l) s.set(static_cast<std::size_t>(l));
    return s;
}

// Lanes within `lanes` of some lane of `from`.
LaneSet Widen(const LaneSet& from, int lanes) {
    LaneSet out;
    for (int l = 1; l <= 9; ++l)
        if (from.test(static_cast<std::size_t>(l)))
            for (int m = std::max(1, l - lanes); m <= std::min(9, l + lanes); ++m)
                out.set(static_cast<std::size_t>(m));
    return out;
}

// Whether every lane of `from` has an open lane within `lanes`, got to through lanes of `path`
// only; `into` gets the open lanes the avatar can be in once the row has passed.
bool Reaches(const LaneSet& from, const LaneSet& open, const LaneSet& path, int lanes, LaneSet& into) {
    into.reset();
    bool all = true;
    for (int x = 1; x <= 9; ++x) {
        if (!from.test(static_cast<std::size_t>(x))) continue;
        bool any = false;
        for (int dir : {-1, 1})
            for (int d = 0; d <= lanes; ++d) {
                int y = x + dir * d;
                if (y < 1 || y > 9) break;
                if (d > 0 && !path.test(static_cast<std::size_t>(y))) break;  // a block in the way
                if (open.test(static_cast<std::size_t>(y))) {
                    into.set(static_cast<std::size_t>(y));
                    any = true;
                }
            }
        all = all && any;
    }
    return all && into.any();
}

// The closed lanes of the rows before row `i` that are read together with `row`.
LaneSet ClosedBefore(std::span<const Row> rows, std::size_t i, const Row& row, const AvatarReach& reach,
                     bool& any) {
    LaneSet closed;
    any = false;
    for (std::size_t j = i; j-- > 0;) {
        if (!reach.ReadTogether(rows[j].time, row.time, rows[j].lineSpeed, row.lineSpeed)) {
            if (row.time - rows[j].time > 5.0f) break;  // speeds are bounded: nothing earlier can be
            continue;
        }
        any = true;
        if (rows[j].lane != 0) closed |= ClosedLanes(rows[j], reach);
    }
    return closed;
}

bool ReadWithAnother(std::span<const Row> rows, std::size_t i, const AvatarReach& reach) {
    auto together = [&](std::size_t j) {
        return reach.ReadTogether(rows[j].time, rows[i].time, rows[j].lineSpeed, rows[i].lineSpeed);
    };
    return (i > 0 && together(i - 1)) || (i + 1 < rows.size() && together(i + 1));
}

// One row against the lanes the avatar may be in before it.
bool RowReaches(std::span<const Row> rows, std::size_t i, const Row& row, const LaneSet& at,
                const AvatarReach& reach, LaneSet& into) {
    int lanes = i == 0 ? 8 : LanesBetween(rows[i - 1], row, reach);
    if (row.lane == 0) {
        // The spawner picks the lane when the line is made: the avatar must be able to dodge any.
        into = Widen(at, lanes);
        return lanes >= kSpawnerChoiceLanes && !ReadWithAnother(rows, i, reach);
    }
    bool readWithEarlier = false;
    const LaneSet before = ClosedBefore(rows, i, row, reach, readWithEarlier);
    const LaneSet open = AllLanes() & ~(ClosedLanes(row, reach) | before);
    LaneSet path = AllLanes();
    if (readWithEarlier) {
        // Read together with rows still on their way: the avatar moves as soon as it reads this
        // row, while those rows pass it, so it goes around none of their blocks.
        path = AllLanes() & ~before;
        lanes = std::max(
            lanes, reach.LanesWithin(reach.readAhead / row.lineSpeed - reach.HalfWindow(row.lineSpeed)));
    }
    // A moving block comes to the avatar: it is dodged by being out of its way already.
    if (row.moving) lanes = 0;
    return Reaches(at, open, path, lanes, into);
}

// What a row may become, in the order tried: its own shape in other lanes, nearest first, then a
// single plain block in any lane, nearest first.
std::vector<Row> Alternatives(const Row& row) {
    std::vector<Row> out;
    const int home = row.lane == 0 ? 5 : row.lane;
    for (bool keepShape : {true, false}) {
        if (!keepShape && !row.mirrored && !row.moving) break;
        for (int d = 0; d <= 8; ++d)
            for (int lane : {home - d, home + d}) {
                if (lane < 1 || lane > 9 || (d == 0 && lane != home) || (d > 0 && lane == home)) continue;
                Row r = row;
                r.lane = lane;
                if (!keepShape) r.mirrored = r.moving = false;
                out.push_back(r);
                if (d == 0) break;
            }
    }
    return out;
}

}  // namespace

namespace {

LaneSet LanesNear(const Row& row, float above, float room, const AvatarReach& reach) {
    LaneSet taken;
    if (row.lane < 1 || row.lane > 9) return taken;
    auto takeRange = [&](float lo, float hi) {
        bool any = false;
        for (int l = 1; l <= 9; ++l) {
            float x = LaneX(l, reach);
            if (x > lo - room && x < hi + room) {
                taken.set(static_cast<std::size_t>(l));
                any = true;
            }
        }
        // Past the outer lanes a block still takes the edge lane's room; count it, so a row always
        // takes something and the avatar's lanes always narrow.
        if (!any) taken.set(lo < 0 ? 1 : 9);
    };
    for (int lane : {row.lane, row.mirrored ? 10 - row.lane : row.lane}) {
        if (row.moving) {
            float lo = INFINITY, hi = -INFINITY;
            bool left = false, right = false;
            SweepMovingBlock(lane, row.lineSpeed, above, reach, lo, hi, left, right);
            // Read ahead, the way between the block and the wall it heads for is a trap, not a gap.
            if (above > 0 && left) lo = -MovingBlock::kEdge;
            if (above > 0 && right) hi = MovingBlock::kEdge;
            takeRange(lo, hi);
        } else {
            takeRange(LaneX(lane, reach), LaneX(lane, reach));
        }
    }
    return taken;
}

}  // namespace

LaneSet BlockedLanes(const Row& row, const AvatarReach& reach) {
    return LanesNear(row, 0, reach.hitHalfSize, reach);
}

LaneSet ClosedLanes(const Row& row, const AvatarReach& reach) {
    return LanesNear(row, reach.readAhead,
                     reach.hitHalfSize + static_cast<float>(reach.roomLanes) * reach.laneSpacing, reach);
}

int LanesBetween(const Row& a, const Row& b, const AvatarReach& reach) {
    float free = (b.time - reach.HalfWindow(b.lineSpeed)) - (a.time + reach.HalfWindow(a.lineSpeed));
    return free > 0 ? reach.LanesWithin(free) : 0;
}

long FirstUnreachableRow(std::span<const Row> rows, const AvatarReach& reach) {
    LaneSet at = AllLanes();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LaneSet next;
        if (!RowReaches(rows, i, rows[i], at, reach, next)) return static_cast<long>(i);
        at = next;
    }
    return -1;
}

std::vector<std::size_t> KeepWithinReach(std::vector<Row>& rows, const AvatarReach& reach) {
    std::vector<std::size_t> changed;
    LaneSet at = AllLanes();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const Row before = row;
        LaneSet next;
        if (!RowReaches(rows, i, row, at, reach, next)) {
            // A spawner-chosen row that cannot stay so gets a lane of its own, like the others.
            if (row.lane == 0) row.lane = 5;
            bool found = false;
            for (const Row& alt : Alternatives(row))
                if (RowReaches(rows, i, alt, at, reach, next)) {
                    row = alt;
                    found = true;
                    break;
                }
            // Rows too close to move between: a plain block where the row before had its own
            // leaves every lane the avatar may be in as it was.
            if (!found && i > 0 && rows[i - 1].lane != 0 && !rows[i - 1].moving) {
                Row copy = rows[i - 1];
                copy.time = row.time;
                copy.lineSpeed = row.lineSpeed;
                if (RowReaches(rows, i, copy, at, reach, next)) row = copy;
            }
        }
        if (row.lane != before.lane || row.mirrored != before.mirrored || row.moving != before.moving)
            changed.push_back(i);
        RowReaches(rows, i, row, at, reach, next);
        at = next;
    }
    return changed;
}

}  // namespace Ravlune::Automation
