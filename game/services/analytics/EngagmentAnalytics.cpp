/*
 * Turns the shared engagement context into event parameters. A caller fills the context, then
 * names the fields to send; BuildParams pairs each field's name from ParameterName with its
 * current value from ValueOf, and LogEvent passes the result to the analytics service. The context
 * keeps its values between events, so the field list alone decides what an event carries.
 */
#include "services/analytics/EngagmentAnalytics.h"

#include "services/core/Bootstrap.h"

namespace Lumetra::Quillon::Core {

// These texts are the keys the analytics service receives, so changing one changes the reported
// data. They are literals, so the returned pointer never expires.
const char* ParameterName(EngagementField field) {
    switch (field) {
        case EngagementField::SongId:
            return "song_id";
        case EngagementField::SongName:
            return "song_name";
        case EngagementField::SongType:
            return "type_song";
        case EngagementField::Level:
            return "level";
        case EngagementField::ItemSource:
            return "item_source";
        case EngagementField::Unlock:
            return "unlock";
        case EngagementField::Progress:
            return "progress";
        case EngagementField::Score:
            return "score";
        case EngagementField::PlayTime:
            return "playtime";
        case EngagementField::NoteMidi:
            return "note_midi";
        case EngagementField::PlayTimeMidi:
            return "playtime_midi";
        case EngagementField::Currency:
            return "currency";
        case EngagementField::CurrencyType:
            return "type_currency";
        case EngagementField::Challenge:
            return "challenge";
        case EngagementField::Obstacle:
            return "obstacle";
        case EngagementField::AbleToContinue:
            return "AbleToContinue";
        case EngagementField::NumAccumulate:
            return "num_accumulate";
        case EngagementField::ResponseTime:
            return "response_time";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

namespace {
// Must cover the same fields as ParameterName: a field handled there but not here would be sent
// with its name and no value. The result owns a copy of the text, so later changes to the context
// do not reach parameters already built.
AnalyticsValue ValueOf(const EngagementContext& c, EngagementField field) {
    switch (field) {
        case EngagementField::SongId:
            return c.SongId;
        case EngagementField::SongName:
            return c.SongName;
        case EngagementField::SongType:
            return c.SongType;
        case EngagementField::Level:
            return c.Level;
        case EngagementField::ItemSource:
            return c.ItemSource;
        case EngagementField::Unlock:
            return c.Unlock;
        case EngagementField::Progress:
            return c.Progress;
        case EngagementField::Score:
            return c.Score;
        case EngagementField::PlayTime:
            return c.PlayTime;
        case EngagementField::NoteMidi:
            return c.NoteMidi;
        case EngagementField::PlayTimeMidi:
            return c.PlayTimeMidi;
        case EngagementField::Currency:
            return c.Currency;
        case EngagementField::CurrencyType:
            return c.CurrencyType;
        case EngagementField::Challenge:
            return c.Challenge;
        case EngagementField::Obstacle:
            return c.Obstacle;
        case EngagementField::AbleToContinue:
            return c.AbleToContinue;
        case EngagementField::NumAccumulate:
            return c.NumAccumulate;
        case EngagementField::ResponseTime:
            return c.ResponseTime;
    }
    // An empty value stands for an unknown field.
    return std::monostate{};
}
}  // namespace

AnalyticsParams EngagmentAnalytics::BuildParams(std::span<const EngagementField> fields) const {
    AnalyticsParams params;
    params.reserve(fields.size());
    // With SongId "abc" and Score 120, the fields {SongId, Score} give ("song_id", "abc"),
    // ("score", 120). A field named twice is added twice.
    for (EngagementField f : fields) params.emplace_back(ParameterName(f), ValueOf(context_, f));
    return params;
}

void EngagmentAnalytics::LogEvent(const std::string& eventName,
                                  std::span<const EngagementField> fields) const {
    // Looked up on each event, so a service registered later is picked up by the next call.
    auto* analytics = Bootstrap::GetService<IAnalytics>();
    if (!analytics) return;
    analytics->LogEvent(eventName, BuildParams(fields));
}

}  // namespace Lumetra::Quillon::Core
