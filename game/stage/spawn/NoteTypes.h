#pragma once
// Main-timeline notes as the beat scheduler releases them: the line's speed, its camera shake
// and the blocks it carries.
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"

namespace Ravlune::Utils {

// Camera-shake strength of a note; there is no value 1.
enum class ShockLevel { None = 0, Slightly = 2, Medium = 3, Hard = 4 };

struct ShockLevelUtils {
    // None 0, Slightly 2, Medium 3, Hard 4; any other value 0.
    static float ToFloat(ShockLevel level);
};

struct GravityInfo {
    float DelayBeats = 1.0f;   // beats to wait before the block falls
    int GravityDirection = 0;  // 0 a random side, 1 to the left, anything else to the right
    static void DeclareFields(engine::FieldList<GravityInfo>& f) {
        f.Add("DelayBeats", &GravityInfo::DelayBeats).Add("GravityDirection", &GravityInfo::GravityDirection);
    }
};

struct BlockInfo {
    int SpawnIndex = 0;  // lane 1..9; 0 lets the spawner choose
    int TypeIndex = 0;   // index into GameManager::Blocks
    GravityInfo ForGravityBlock;
    static void DeclareFields(engine::FieldList<BlockInfo>& f) {
        f.Add("SpawnIndex", &BlockInfo::SpawnIndex)
            .Add("TypeIndex", &BlockInfo::TypeIndex)
            .Add("ForGravityBlock", &BlockInfo::ForGravityBlock);
    }
};

struct Note {
    float Order = 0;     // beats
    float Velocity = 4;  // world units per second at speed scale 1, positive
    ShockLevel CameraShock = ShockLevel::Slightly;
    std::vector<BlockInfo> Blocks;
    static void DeclareFields(engine::FieldList<Note>& f) {
        f.Add("Order", &Note::Order)
            .Add("Velocity", &Note::Velocity)
            .Add("CameraShock", &Note::CameraShock)
            .Add("Blocks", &Note::Blocks);
    }
};

}  // namespace Ravlune::Utils

template <>
struct engine::EnumNames<Ravlune::Utils::ShockLevel> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
