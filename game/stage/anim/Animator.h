#pragma once
// A small key-framed animator. Named triggers play short clips that animate the object's scale
// (a factor on the scale it had when the first clip began), position and rotation (offsets
// added on top of whatever else moves the object), and the alpha of every renderer under it (a
// factor on their alpha). Clips run at `speed`, can loop, can remove the object at their end,
// and call the callbacks registered for their name when they end.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "stage/anim/AnimationCurve.h"

struct AnimClip {
    std::string name;       // the trigger that plays it
    float duration = 0.3f;  // seconds at speed 1
    bool loop = false;
    bool destroyAtEnd = false;  // remove the object when a non-looping clip ends
    AnimationCurve scale, offsetX, offsetY, alpha, rotation;  // an empty curve leaves its channel alone

    static void DeclareFields(engine::FieldList<AnimClip>& f);
};

class Animator : public engine::Component {
    ENGINE_COMPONENT(Animator)
public:
    std::vector<AnimClip> clips;
    float speed = 1;
    std::string playOnStart;  // trigger fired when the component starts (idle loops, one-shot bursts)

    static void DeclareFields(engine::FieldList<Animator>& f);

    // Starts the clip of that name from its beginning; an unknown name is counted and ignored.
    void SetTrigger(const std::string& name);
    // Called (once per play) when the named clip ends; looping clips never end.
    void OnClipEnd(const std::string& name, std::function<void()> callback);
    bool IsPlaying() const { return current_ >= 0; }
    const std::string& CurrentClip() const;
    int TriggerCount(const std::string& name) const;
    // Advances the clip by `seconds` (before the speed); Update calls it with the frame time.
    void Advance(float seconds);

    void Start() override;
    void Update() override;

private:
    void Apply(const AnimClip& clip, float t);
    void CaptureBase();
    void Finish();

    int current_ = -1;
    float time_ = 0;
    bool captured_ = false;
    engine::Vec3 baseScale_{1, 1, 1};
    engine::Vec2 appliedOffset_;
    float appliedRotation_ = 0;
    std::vector<std::pair<engine::Handle, float>> baseAlpha_;
    std::unordered_map<std::string, int> triggers_;
    std::unordered_map<std::string, std::vector<std::function<void()>>> endCallbacks_;
};
