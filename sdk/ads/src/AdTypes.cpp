/*
 * Formats ad errors, logs failed handlers and numbers event subscriptions.
 */
#include "ads/AdTypes.h"

#include <atomic>

#include "ads/AdEvent.h"
#include "engine/core/Log.h"

namespace sdk::ads {

std::string AdError::ToString() const { return std::to_string(code) + ": " + description; }

namespace detail {
void LogHandlerFailure(const char* what) {
    engine::log::Error(std::string("[Ads] a handler failed: ") + what);
}
HandlerToken NextToken() {
    // One counter serves all events, so tokens differ between events too.
    static std::atomic<HandlerToken> next{1};
    return next++;
}
}  // namespace detail

}  // namespace sdk::ads
