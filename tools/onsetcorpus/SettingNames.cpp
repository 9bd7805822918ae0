/*
 * Lets a setting be changed at run time by a short text name. A table maps names to member
 * pointers of AnalysisSettings, and SetByName looks the name up and converts the float it was
 * given to the type of the member found. The names are separate from the member names, so renaming
 * a member leaves the accepted names as they were.
 */
#include "SettingNames.h"

#include <map>
#include <type_traits>
#include <variant>

namespace onsetcorpus {
namespace {

namespace aa = sdk::audioanalysis;

using Field =
    std::variant<float aa::AnalysisSettings::*, int aa::AnalysisSettings::*, bool aa::AnalysisSettings::*>;

// Built on the first call and shared from then on. The variant's alternative follows from the
// member's type, so a new float, int or bool setting takes one more line here, while a member of
// another type does not compile until Field and the conversion in SetByName cover it. Keys have to
// be unique, as the map keeps one entry per name.
const std::map<std::string, Field>& Fields() {
    static const std::map<std::string, Field> fields = {
        {"threshold", &aa::AnalysisSettings::threshold},
        {"gap", &aa::AnalysisSettings::minimumGap},
        {"silence", &aa::AnalysisSettings::silenceDb},
        {"window", &aa::AnalysisSettings::windowSize},
        {"hop", &aa::AnalysisSettings::hopSize},
        {"bands", &aa::AnalysisSettings::bandsPerOctave},
        {"compression", &aa::AnalysisSettings::bandCompression},
        {"maxbands", &aa::AnalysisSettings::maxFilterBands},
        {"lag", &aa::AnalysisSettings::lag},
        {"refframes", &aa::AnalysisSettings::referenceFrames},
        {"shortrefframes", &aa::AnalysisSettings::shortReferenceFrames},
        {"quietfactor", &aa::AnalysisSettings::quietFactor},
        {"quietshare", &aa::AnalysisSettings::quietShare},
        {"quietthreshold", &aa::AnalysisSettings::quietThreshold},
        {"premax", &aa::AnalysisSettings::preMax},
        {"postmax", &aa::AnalysisSettings::postMax},
        {"preavg", &aa::AnalysisSettings::preAverage},
        {"postavg", &aa::AnalysisSettings::postAverage},
        {"factor", &aa::AnalysisSettings::meanFactor},
        {"median", &aa::AnalysisSettings::median},
        {"tilt", &aa::AnalysisSettings::tilt},
        {"short", &aa::AnalysisSettings::shortWeight},
        {"shortwindow", &aa::AnalysisSettings::shortWindowSize},
        {"shortmax", &aa::AnalysisSettings::shortMaxFilterBands},
        {"shorttilt", &aa::AnalysisSettings::shortTilt},
        {"geometric", &aa::AnalysisSettings::shortGeometric},
        {"shortlow", &aa::AnalysisSettings::shortLowHz},
        {"floor", &aa::AnalysisSettings::floorFactor},
        {"floordecay", &aa::AnalysisSettings::floorDecay},
        {"shortfloor", &aa::AnalysisSettings::shortFloorFactor},
        {"griddiv", &aa::AnalysisSettings::gridDivisions},
        {"grid", &aa::AnalysisSettings::gridSupport},
        {"gridspan", &aa::AnalysisSettings::gridSpan},
        {"gridhit", &aa::AnalysisSettings::gridHit},
        {"gridalign", &aa::AnalysisSettings::gridAlignment},
        {"gridconf", &aa::AnalysisSettings::gridMinConfidence},
        {"gridsearch", &aa::AnalysisSettings::gridSearch},
        {"gridfactor", &aa::AnalysisSettings::gridFactor},
        {"gridthreshold", &aa::AnalysisSettings::gridThreshold},
        {"gridhat", &aa::AnalysisSettings::gridHatFactor},
        {"gridhatthreshold", &aa::AnalysisSettings::gridHatThreshold},
        {"hatwindow", &aa::AnalysisSettings::hatWindowSize},
        {"hatbands", &aa::AnalysisSettings::hatBandsPerOctave},
        {"hatlow", &aa::AnalysisSettings::hatLowHz},
        {"hatref", &aa::AnalysisSettings::hatReferenceFrames},
        {"pitch", &aa::AnalysisSettings::pitchWeight},
        {"pitchshift", &aa::AnalysisSettings::pitchShift},
        {"pitchthreshold", &aa::AnalysisSettings::pitchThreshold},
        {"pitchlow", &aa::AnalysisSettings::pitchLowHz},
        {"pitchhigh", &aa::AnalysisSettings::pitchHighHz},
        {"pitchneighbours", &aa::AnalysisSettings::pitchNeighbours},
        {"pitchlag", &aa::AnalysisSettings::pitchLag},
        {"pitchspan", &aa::AnalysisSettings::pitchSpan},
        {"threads", &aa::AnalysisSettings::threads},
    };
    return fields;
}

}  // namespace

bool SetByName(aa::AnalysisSettings& settings, const std::string& name, float value) {
    // Handled ahead of the table because the value needs a change of unit, not just of type: 12 is
    // stored as 0.012 seconds.
    if (name == "offset") {  // in milliseconds
        settings.timeOffset = value / 1000.0f;
        return true;
    }
    const auto found = Fields().find(name);
    // An unknown name leaves the settings untouched, so the caller can report it and carry on.
    if (found == Fields().end()) return false;
    // The generic lambda is compiled once for each pointer type in Field, and visit runs the one
    // matching the stored pointer.
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            // A flag is on for any value but 0. Counts drop their fraction toward zero, so 3.9
            // sets an int member to 3; floats pass unchanged.
            if constexpr (std::is_same_v<T, bool>)
                settings.*member = value != 0;
            else
                settings.*member = static_cast<T>(value);
        },
        found->second);
    return true;
}

}  // namespace onsetcorpus
