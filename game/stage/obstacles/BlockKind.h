#pragma once
// The kinds of block a level names by its `TypeIndex`. A kind's number is the position of its
// template in the game state's block list (the first scene lists them in this order), so the
// levels, the level generator, the beat scheduler's generated notes and the level checks all mean
// the same block by the same number. Header only: the content tools include it too.
#include <optional>

enum class BlockKind : int {
    Plain = 0,    // rides its line
    Moving = 1,   // slides from side to side, bouncing at the field's edges
    Gravity = 2,  // falls to one side after a delay in beats
};

inline constexpr int kBlockKindCount = 3;

constexpr int TypeIndexOf(BlockKind kind) { return static_cast<int>(kind); }

// The kind a level's TypeIndex names; empty for a number no kind has.
constexpr std::optional<BlockKind> BlockKindOf(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= kBlockKindCount) return std::nullopt;
    return static_cast<BlockKind>(typeIndex);
}
