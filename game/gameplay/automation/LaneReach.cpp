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

// The x range a moving block starting in `lane` sweeps while its row overlaps the avatar, stepped
// as the block steps itself (frame by frame, from rest, bouncing at the edges). It first heads for
// the view's middle, which follows the avatar within half a unit; a block that starts that close to
// the middle may go either way, so both are swept.
void SweepMovingBlock(int lane, float lineSpeed, const AvatarReach& reach, float& lo, float& hi) {
    const float x0 = LaneX(lane, reach);
    const float arrive = reach.travel / lineSpeed, half = reach.HalfWindow(lineSpeed);
    const float target = 0.5f * lineSpeed;
    for (int dir : {-1, 1}) {
        // The view's middle lies within [-0.5, 0.5]; from outside that the way is certain.
        if ((x0 > 0.5f && dir > 0) || (x0 < -0.5f && dir < 0)) continue;
        float x = x0, speed = dir * target, buffer = 0;
        int flip = 0;
        for (float t = 0; t <= arrive + half + kFrame; t += kFrame) {
            if (t >= arrive - half) {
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

// Whether every lane of `from` has a free lane of `row` within `lanes`; `into` gets the lanes the
// avatar can be in once the row has passed.
bool Reaches(const LaneSet& from, const Row& row, int lanes, const AvatarReach& reach, LaneSet& into) {
    if (row.lane == 0) {
        // The spawner picks the lane when the line is made: the avatar must be able to dodge any.
        into = Widen(from, lanes);
        return lanes >= kSpawnerChoiceLanes;
    }
    const LaneSet free = AllLanes() & ~BlockedLanes(row, reach);
    into = free & Widen(from, lanes);
    for (int l = 1; l <= 9; ++l)
        if (from.test(static_cast<std::size_t>(l)) &&
            (free & Widen(LaneSet().set(static_cast<std::size_t>(l)), lanes)).none())
            return false;
    return into.any();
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

LaneSet BlockedLanes(const Row& row, const AvatarReach& reach) {
    LaneSet blocked;
    if (row.lane < 1 || row.lane > 9) return blocked;
    auto takeRange = [&](float lo, float hi) {
        bool any = false;
        for (int l = 1; l <= 9; ++l) {
            float x = LaneX(l, reach);
            if (x > lo - reach.hitHalfSize && x < hi + reach.hitHalfSize) {
                blocked.set(static_cast<std::size_t>(l));
                any = true;
            }
        }
        // Past the outer lanes a block still takes the edge lane's room; count it, so a row always
        // takes something and the avatar's lanes always narrow.
        if (!any) blocked.set(lo < 0 ? 1 : 9);
    };
    for (int lane : {row.lane, row.mirrored ? 10 - row.lane : row.lane}) {
        if (row.moving) {
            float lo = INFINITY, hi = -INFINITY;
            SweepMovingBlock(lane, row.lineSpeed, reach, lo, hi);
            takeRange(lo, hi);
        } else {
            takeRange(LaneX(lane, reach), LaneX(lane, reach));
        }
    }
    return blocked;
}

int LanesBetween(const Row& a, const Row& b, const AvatarReach& reach) {
    float free = (b.time - reach.HalfWindow(b.lineSpeed)) - (a.time + reach.HalfWindow(a.lineSpeed));
    return free > 0 ? reach.LanesWithin(free) : 0;
}

long FirstUnreachableRow(std::span<const Row> rows, const AvatarReach& reach) {
    LaneSet at = AllLanes();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int lanes = i == 0 ? 8 : LanesBetween(rows[i - 1], rows[i], reach);
        LaneSet next;
        if (!Reaches(at, rows[i], lanes, reach, next)) return static_cast<long>(i);
        at = next;
    }
    return -1;
}

std::vector<std::size_t> KeepWithinReach(std::vector<Row>& rows, const AvatarReach& reach) {
    std::vector<std::size_t> changed;
    LaneSet at = AllLanes();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int lanes = i == 0 ? 8 : LanesBetween(rows[i - 1], rows[i], reach);
        Row& row = rows[i];
        const Row before = row;
        // A spawner-chosen row gets a lane of its own when the next row follows too closely for the
        // avatar to dodge from wherever the spawner's choice may have sent it.
        if (row.lane == 0 && i + 1 < rows.size() &&
            LanesBetween(row, rows[i + 1], reach) < kSpawnerChoiceLanes)
            row.lane = 5;
        LaneSet next;
        if (!Reaches(at, row, lanes, reach, next))
            for (const Row& alt : Alternatives(row))
                if (Reaches(at, alt, lanes, reach, next)) {
                    row = alt;
                    break;
                }
        if (row.lane != before.lane || row.mirrored != before.mirrored || row.moving != before.moving)
            changed.push_back(i);
        Reaches(at, row, lanes, reach, next);
        at = next;
    }
    return changed;
}

}  // namespace Ravlune::Automation
