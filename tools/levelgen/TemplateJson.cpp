/*
 * Turns a SchedulerTemplate into the text of its file. The outer object is assembled by hand as
 * strings, while each note and modifier is built as a JSON value and printed compactly by
 * ListJson. The ordered JSON type keeps keys as inserted, so the order of the entries below is the
 * order in the file.
 */
#include "TemplateJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace levelgen {
namespace {

using Json = nlohmann::ordered_json;

// Three decimals are finer than a physics step at any tempo and keep the files readable.
double Round3(double v) { return std::round(v * 1000) / 1000; }

Json BlockJson(const Block& b) {
    Json j;
    j["SpawnIndex"] = b.lane;
    j["TypeIndex"] = TypeIndexOf(b.type);
    // Other block types leave this key out, so their delay and direction are not written.
    if (b.type == BlockType::Gravity)
        j["ForGravityBlock"] = {{"DelayBeats", Round3(b.delayBeats)},
                                {"GravityDirection", b.gravityDirection}};
    return j;
}

Json NoteJson(const TimelineNote& n) {
    // Starting from an explicit array makes a row without blocks print as [] and not null.
    Json blocks = Json::array();
    for (const Block& b : n.row.blocks) blocks.push_back(BlockJson(b));
    // The row's time in seconds is not written; Order carries the moment in beats. Velocity is the
    // editor speed, without the 1.25 factor.
    return {{"Order", Round3(n.order)},
            {"Velocity", Round3(n.velocity)},
            {"CameraShock", n.shock},
            {"Blocks", blocks}};
}

Json ModifierJson(const Modifier& m) {
    return {{"Type", m.type},
            {"From", m.from},
            {"To", m.to},
            {"Ambience", m.ambience},
            {"Movable", m.movable},
            {"Step", m.step},
            {"ModificationStep", Round3(m.modificationStep)},
            {"Min", Round3(m.min)},
            {"Max", Round3(m.max)},
            {"ShockLevel", m.shockLevel}};
}

}  // namespace

// One note or modifier per line: a timeline reads (and diffs) row by row.
static std::string ListJson(const Json& items, const char* indent) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    // JSON allows no trailing comma, so the last item gets only a line break.
    for (std::size_t i = 0; i < items.size(); ++i)
        out += std::string(indent) + "  " + items[i].dump() + (i + 1 < items.size() ? ",\n" : "\n");
    return out + indent + "]";
}

std::string ToTemplateJson(const SchedulerTemplate& t) {
    Json timeline = Json::array(), modifiers = Json::array();
    for (const auto& n : t.timeline) timeline.push_back(NoteJson(n));
    for (const auto& m : t.modifiers) modifiers.push_back(ModifierJson(m));
    const char* in = "      ";
    std::string out = "{\n  \"name\": \"BeatsController\",\n  \"components\": [\n    {\n";
    out += std::string(in) + "\"type\": \"BeatsController\",\n";
    // Going through Json prints the shortest exact form, such as 128.5, where std::to_string would
    // give 128.500000.
    out += std::string(in) + "\"Tempo\": " + Json(Round3(t.tempo)).dump() + ",\n";
    out += std::string(in) + "\"AutoGetLevelData\": " + (t.automated ? "true" : "false") + ",\n";
    out += std::string(in) + "\"AutomationDebug\": false,\n";
    out += std::string(in) + "\"Offset\": 0,\n";
    out += std::string(in) + "\"BeatPosition\": null,\n";
    out += std::string(in) + "\"Timeline\": " + ListJson(timeline, in) + ",\n";
    out += std::string(in) + "\"Modifiers\": " + ListJson(modifiers, in) + "\n";
    out += "    }\n  ]\n}\n";
    return out;
}

}  // namespace levelgen
