#pragma once
// Base of the services built on the analytics vendor's packages: each has an on/off switch, and
// the waiting start-up switches it on once the dependency check has found the packages usable.
#include "engine/core/World.h"

namespace Lumetra::Quillon::Core {

class FirebaseService : public engine::Component {
public:
    virtual bool Enable() const = 0;
    virtual void SetEnable(bool value) = 0;

    // Waits (checking once a frame) for the dependency check, then switches on if it succeeded.
    void Startup();

private:
    engine::Routine WaitForDependencyCheck();
};

}  // namespace Lumetra::Quillon::Core
