#pragma once
// The nine lanes and the rule that keeps a timeline playable: every row leaves free lanes, and
// one of them can be reached from a free lane of the row before in the time between the two.
#include <bitset>
#include <string>
#include <vector>

#include "stage/obstacles/BlockKind.h"

namespace levelgen {

inline constexpr int kLanes = 9;
inline constexpr int kMaxBlockedLanes = 6;
// A comfortable sideways drag: lanes the avatar is expected to cross per second between rows
// (the field is 6 units wide, a lane 0.67). Rows closer than 0.25 s still allow two lanes.
inline constexpr double kLanesPerSecond = 8.0;
inline constexpr int kMinShift = 2;

// Block templates by TypeIndex: the game's own numbering.
using BlockType = BlockKind;

struct Block {
    int lane = 1;  // 1..9
    BlockType type = BlockType::Plain;
    float delayBeats = 1;      // gravity blocks: beats before they fall
    int gravityDirection = 0;  // gravity blocks: 1 to the left, 2 to the right
};

struct Row {
    double time = 0;  // when the row reaches the beat line, seconds
    std::vector<Block> blocks;
};

using LaneSet = std::bitset<kLanes + 1>;  // bit l = lane l; bit 0 unused

// Lanes a row blocks: its blocks' lanes, and those a gravity block sweeps on its way to the edge.
LaneSet Blocked(const Row& row);
int MaxShift(double seconds);

// Empty when a path exists; otherwise which row has no reachable free lane, and why.
std::string CheckPath(const std::vector<Row>& rows);

}  // namespace levelgen
