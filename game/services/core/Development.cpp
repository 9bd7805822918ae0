/*
 * Forwards a message to the engine log at the matching level while logging is on, and drops Assert
 * messages.
 */
#include "services/core/Development.h"

#include "engine/core/Log.h"

namespace Lumetra::Quillon::Core {

void Development::Log(const std::string& s, LogType type) {
    if (!isActiveLog) return;
    switch (type) {
        case LogType::Warning:
            engine::log::Warning(s);
            break;
        case LogType::Log:
            engine::log::Info(s);
            break;
        case LogType::Assert:
            break;
        // Error and Exception both end here.
        default:
            engine::log::Error(s);
            break;
    }
}

}  // namespace Lumetra::Quillon::Core
