#pragma once
// Caps full-screen brightness changes (flash overlays, fog shocks, palette changes) to at most
// kMaxPerSecond in any one-second window while reduced flashing is on. One limiter is shared by
// every source, since what matters to the player is how often the whole screen changes.
#include <deque>

namespace Ravlune::Comfort {

class FlashLimiter {
public:
    static constexpr int kMaxPerSecond = 3;
    static constexpr double kWindowSeconds = 1.0;

    // True when a change at `now` (seconds, any steady clock) fits the cap; it is then counted.
    bool Allow(double now);
    void Clear() { recent_.clear(); }

    // The game's one limiter, on unscaled game time.
    static FlashLimiter& Shared();

private:
    std::deque<double> recent_;
};

// Whether a full-screen change may happen now: always with reduced flashing off, else when the
// shared limiter allows it.
bool AllowScreenFlash();

}  // namespace Ravlune::Comfort
