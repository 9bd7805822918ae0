#pragma once
// The scheduler template file: one object named "BeatsController" carrying a BeatsController
// component (docs/scene-format.md). Keys keep a fixed order so the same level gives the same bytes.
#include <string>
#include <vector>

#include "ModifierPlan.h"
#include "TimelineAuthor.h"

namespace levelgen {

struct SchedulerTemplate {
    double tempo = 120;
    bool automated = false;
    std::vector<TimelineNote> timeline;
    std::vector<Modifier> modifiers;
};

std::string ToTemplateJson(const SchedulerTemplate& t);

}  // namespace levelgen
