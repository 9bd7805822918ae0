/*
 * Plays one clip at a time on its object. SetTrigger picks the clip and poses it at time 0; Update
 * then passes the frame time to Advance, which samples the curves through Apply and hands a
 * completed clip to Finish. Scale and alpha are written as factors on values captured at the first
 * play, while position and rotation are added as differences from what was last applied.
 */
#include "stage/anim/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/graphics/Renderer.h"

ENGINE_REGISTER_COMPONENT(Animator)

void AnimClip::DeclareFields(engine::FieldList<AnimClip>& f) {
    f.Add("name", &AnimClip::name)
        .Add("duration", &AnimClip::duration)
        .Add("loop", &AnimClip::loop)
        .Add("destroyAtEnd", &AnimClip::destroyAtEnd)
        .Add("scale", &AnimClip::scale)
        .Add("offsetX", &AnimClip::offsetX)
        .Add("offsetY", &AnimClip::offsetY)
        .Add("alpha", &AnimClip::alpha)
        .Add("rotation", &AnimClip::rotation);
}

void Animator::DeclareFields(engine::FieldList<Animator>& f) {
    f.Add("clips", &Animator::clips)
        .Add("speed", &Animator::speed)
        .Add("playOnStart", &Animator::playOnStart);
}

void Animator::Start() {
    if (!playOnStart.empty()) SetTrigger(playOnStart);
}

void Animator::Update() { Advance(engine::Time::DeltaTime()); }

const std::string& Animator::CurrentClip() const {
    static const std::string none;
    return current_ >= 0 ? clips[static_cast<std::size_t>(current_)].name : none;
}

int Animator::TriggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second;
}

void Animator::OnClipEnd(const std::string& name, std::function<void()> callback) {
    endCallbacks_[name].push_back(std::move(callback));
}

// Runs once, before the first pose is applied; capturing again mid-clip would take an animated
// scale or alpha as the base.
void Animator::CaptureBase() {
    if (captured_) return;
    captured_ = true;
    baseScale_ = transform().localScale;
    baseAlpha_.clear();
    for (auto* r : GetComponentsInChildren<engine::Renderer>(true))
        baseAlpha_.push_back({r->handle(), r->color.a});
}

// The count goes up before the lookup, so TriggerCount also covers names with no clip. The first
// clip with a matching name wins. A clip cut off here doesn't reach Finish, so its end callbacks
// don't run for that play.
void Animator::SetTrigger(const std::string& name) {
    triggers_[name] += 1;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != name) continue;
        CaptureBase();
        // Take back the offsets the interrupted clip left, so clips never add up.
        transform().localPosition += engine::Vec3(-appliedOffset_.x, -appliedOffset_.y, 0);
        transform().localRotation -= appliedRotation_;
        appliedOffset_ = {};
        appliedRotation_ = 0;
        current_ = static_cast<int>(i);
        time_ = 0;
        Apply(clips[i], 0);
        return;
    }
}

void Animator::Apply(const AnimClip& clip, float t) {
    // A clip without duration goes straight to its end pose, which also avoids dividing by zero.
    float u = clip.duration > 0 ? engine::math::Clamp01(t / clip.duration) : 1.0f;
    engine::Transform& tr = transform();
    if (!clip.scale.empty()) {
        float s = clip.scale.Evaluate(u);
        tr.localScale = {baseScale_.x * s, baseScale_.y * s, baseScale_.z};
    }
    if (!clip.offsetX.empty() || !clip.offsetY.empty()) {
        engine::Vec2 o{clip.offsetX.empty() ? 0 : clip.offsetX.Evaluate(u),
                       clip.offsetY.empty() ? 0 : clip.offsetY.Evaluate(u)};
        // If the last offset was 0.2 and the new one is 0.5, the object moves by 0.3, which keeps
        // movement added by other code.
        tr.localPosition += engine::Vec3(o.x - appliedOffset_.x, o.y - appliedOffset_.y, 0);
        appliedOffset_ = o;
    }
    if (!clip.rotation.empty()) {
        float r = clip.rotation.Evaluate(u);
        tr.localRotation += r - appliedRotation_;
        appliedRotation_ = r;
    }
    if (!clip.alpha.empty()) {
        float a = clip.alpha.Evaluate(u);
        for (auto& [h, base] : baseAlpha_)
            if (auto* r = dynamic_cast<engine::Renderer*>(engine::detail::ResolveComponent(h)))
                r->color.a = base * a;
    }
}

void Animator::Advance(float seconds) {
    if (current_ < 0) return;
    const AnimClip& clip = clips[static_cast<std::size_t>(current_)];
    time_ += seconds * speed;
    // With a duration of 0.3, a time of 0.75 wraps to 0.15. Zero duration must skip this branch,
    // as the subtraction would never end.
    if (clip.loop && clip.duration > 0) {
        while (time_ > clip.duration) time_ -= clip.duration;
        Apply(clip, time_);
        return;
    }
    Apply(clip, time_);
    if (time_ >= clip.duration) Finish();
}

void Animator::Finish() {
    const AnimClip& clip = clips[static_cast<std::size_t>(current_)];
    // Copied because a callback may change clips or destroy this component.
    std::string name = clip.name;
    bool destroy = clip.destroyAtEnd;
    // Cleared before the callbacks so that one of them can start the next clip with SetTrigger.
    current_ = -1;
    engine::Ref<Animator> self(this);
    auto it = endCallbacks_.find(name);
    if (it != endCallbacks_.end()) {
        auto callbacks = it->second;  // a callback may register more
        for (auto& cb : callbacks) {
            if (!self) return;
            cb();
        }
    }
    if (destroy && self) engine::World::Destroy(gameObject());
}
