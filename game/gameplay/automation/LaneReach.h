#pragma once
// Keeps every row of an automated level within the avatar's reach: from every lane the avatar may
// be in after one row, a free lane of the next row is near enough to get to before the row arrives.
// The check tracks the set of lanes the avatar can be in, so no choice of lane leads into a dead end.
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "gameplay/automation/AvatarReach.h"

namespace Ravlune::Automation {

// One generated line, as the scheduler will release it.
struct Row {
    float time = 0;         // seconds into the song: when the line crosses the beat line
    float lineSpeed = 5;    // world units a second (the scheduler's speed × 1.25)
    int lane = 0;           // 1 to 9; 0 = the spawner chooses when the line is made
    bool mirrored = false;  // a second block in lane 10 − lane
    bool moving = false;    // the blocks slide from side to side
};

using LaneSet = std::bitset<10>;  // bits 1 to 9

// The lanes a row's blocks take while it passes the avatar (a moving block: every lane it sweeps).
LaneSet BlockedLanes(const Row& row, const AvatarReach& reach);

// The lanes a row leaves without room: its blocks' lanes and their neighbours (a moving block: every
// lane it slides through from the read-ahead stretch down past the avatar).
LaneSet ClosedLanes(const Row& row, const AvatarReach& reach);

// Lanes the avatar can cross between row `a` passing it and row `b` reaching it.
int LanesBetween(const Row& a, const Row& b, const AvatarReach& reach);

// Changes the lanes (and, where nothing else helps, the shape) of the rows the avatar could not
// be sure to reach; returns the indices changed. Rows must be in time order.
std::vector<std::size_t> KeepWithinReach(std::vector<Row>& rows, const AvatarReach& reach);

// The first row the avatar cannot be sure to reach, or -1 when every row can be reached.
long FirstUnreachableRow(std::span<const Row> rows, const AvatarReach& reach);

// Lanes a spawner-chosen row needs to dodge from anywhere: it may aim at the avatar's lane and add
// a block in an edge lane.
inline constexpr int kSpawnerChoiceLanes = 2;

}  // namespace Ravlune::Automation
