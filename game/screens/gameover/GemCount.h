#pragma once
// Gems counted into the player's balance one at a time, as the results screen shows them. The
// whole amount is owed from the start: Finish() pays what the count has not reached yet, so
// leaving the screen (or the game) mid-count loses no gem.
#include <cstdint>

class Profile;

class GemCount {
public:
    // Starts counting `amount` more gems on top of the balance.
    void Begin(const ::Profile& profile, int amount);
    // Adds one gem when the count is behind; true when it did and the new balance is even (the
    // moment the counting sound plays).
    bool Step(::Profile& profile);
    bool Counting() const { return counting_; }
    // Pays the rest at once; true when anything was left to pay.
    bool Finish(::Profile& profile);
    // The balance the count ends at.
    std::int32_t Target() const { return target_; }

private:
    std::int32_t target_ = 0;
    bool counting_ = false;
};
