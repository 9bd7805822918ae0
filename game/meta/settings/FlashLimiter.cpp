/*
 * Keeps the times of the allowed changes, oldest first, and drops those a full second old before
 * counting.
 */
#include "meta/settings/FlashLimiter.h"

#include "engine/core/Time.h"
#include "meta/settings/PlayerComfort.h"

namespace Ravlune::Comfort {

bool FlashLimiter::Allow(double now) {
    // A clock that went back (a fresh engine) starts the window afresh.
    if (!recent_.empty() && now < recent_.back()) recent_.clear();
    while (!recent_.empty() && now - recent_.front() >= kWindowSeconds) recent_.pop_front();
    if (static_cast<int>(recent_.size()) >= kMaxPerSecond) return false;
    // Refused changes are not recorded: after 0.0, 0.3 and 0.6, one at 0.9 is refused and one at
    // 1.0 passes.
    recent_.push_back(now);
    return true;
}

FlashLimiter& FlashLimiter::Shared() {
    static FlashLimiter limiter;
    return limiter;
}

bool AllowScreenFlash() {
    if (!ReduceFlashing()) return true;
    return FlashLimiter::Shared().Allow(engine::Time::UnscaledTime());
}

}  // namespace Ravlune::Comfort
