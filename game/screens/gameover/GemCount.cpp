/*
 * Uses the profile's own gem balance as the counter and keeps just the target and a running flag.
 */
#include "screens/gameover/GemCount.h"

#include "meta/profile/Profile.h"

void GemCount::Begin(const ::Profile& profile, int amount) {
    target_ = profile.Gem + amount;
    // An amount of zero or less starts no count.
    counting_ = profile.Gem < target_;
}

bool GemCount::Step(::Profile& profile) {
    if (!counting_) return false;
    // Ends the count without paying if the balance was raised elsewhere.
    if (profile.Gem >= target_) {
        counting_ = false;
        return false;
    }
    profile.Gem += 1;
    if (profile.Gem >= target_) counting_ = false;
    return profile.Gem % 2 == 0;
}

bool GemCount::Finish(::Profile& profile) {
    if (!counting_) return false;
    counting_ = false;
    if (profile.Gem >= target_) return false;
    profile.Gem = target_;
    return true;
}
