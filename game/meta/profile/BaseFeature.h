#pragma once
// A feature that opens once the player's progression counter reaches its condition.
#include <cstdint>
#include <functional>

class IBaseFeature {
public:
    virtual ~IBaseFeature() = default;
    virtual void Unlock(std::int32_t userProgression, const std::function<void()>& conditionMeet) = 0;
};

class BaseFeature : public IBaseFeature {
public:
    std::int32_t UnlockCondition = 0;  // set per instance in the scene data

    // Runs `conditionMeet` when the progression has reached the condition.
    void Unlock(std::int32_t userProgression, const std::function<void()>& conditionMeet) override {
        if (userProgression >= UnlockCondition && conditionMeet) conditionMeet();
    }
};
