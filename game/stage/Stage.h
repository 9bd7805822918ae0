#pragma once
// The one place stage components reach the run they play in. The run attaches itself when it
// wakes and detaches when it goes; outside a run (menus, tests of single components) there is
// none and the stage plays on its own. The speed scale lives here too: the stage's motions all
// run at it, and the run sets it (1 for a normal run, faster in endless mode).
#include <cstddef>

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

class Stage {
public:
    // Waits and delays of the stage are divided by it; speeds and animation rates multiplied.
    static inline float SpeedScale = 1;

    // The run of the loaded gameplay scene, or nullptr.
    static RunEvents* Run() { return run_.Get(); }
    static RunRef CurrentRun() { return run_; }
    // The latest run to wake is the current one; detaching another run changes nothing.
    static void AttachRun(engine::Component& owner, RunEvents& events) { run_ = RunRef(owner, events); }
    static void DetachRun(const engine::Component& owner) {
        if (run_.Holds(owner)) run_ = nullptr;
    }

private:
    static inline RunRef run_;
};
