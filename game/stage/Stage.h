#pragma once
// The one place stage components reach the run they play in. Outside a run (menus, tests of single
// components) there is none and the stage plays on its own. The run's speed scale, which the
// stage's motions all follow, is GameContext::Run().SpeedScale.
#include <cstddef>

#include "core/GameContext.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "stage/RunEvents.h"

// A run held across frames; reads as empty once the run's component is gone.
class RunRef {
public:
    RunRef() = default;
    RunRef(std::nullptr_t) {}
    RunRef(engine::Component& owner, RunEvents& events) : owner_(&owner), events_(&events) {}

    RunEvents* Get() const { return owner_.Get() ? events_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    bool Holds(const engine::Component& owner) const { return owner_.Get() == &owner; }

private:
    engine::Ref<engine::Component> owner_;
    RunEvents* events_ = nullptr;
};

// The stage's view of the run held in GameContext: the run attaches itself when it wakes and
// detaches when it goes.
class Stage {
public:
    // The run of the loaded gameplay scene, or nullptr.
    static RunEvents* Run() { return CurrentRun().Get(); }
    static RunRef CurrentRun() {
        engine::Component* owner = GameContext::CurrentRun();
        RunEvents* events = owner ? dynamic_cast<RunEvents*>(owner) : nullptr;
        return events ? RunRef(*owner, *events) : RunRef();
    }
    // The latest run to wake is the current one; detaching another run changes nothing.
    static void AttachRun(engine::Component& owner) { GameContext::AttachRun(&owner); }
    static void DetachRun(const engine::Component& owner) { GameContext::DetachRun(&owner); }
};
