#pragma once
// What a service type declares about itself: how the container creates it, for which platform
// and package, whether it has a start-up step, and which configuration asset it reads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Lumetra::Quillon::Core {

class IStartup {
public:
    virtual ~IStartup() = default;
    virtual void Startup() = 0;
};

// Base of services that are plain objects, not components.
class ServiceObject {
public:
    virtual ~ServiceObject() = default;
};

// The registration record of a service type.
struct InjectServiceAttribute {
    int Order = 0;
    int TargetPlatform = -1;
    bool Enable = true;
    std::string Package;
    std::string ObjectName;
};

struct ServiceType {
    std::string name;  // the type's name, as logged ("Inject " + name)
    InjectServiceAttribute inject;
    bool startupMark = false;  // carries the start-up mark
    bool isComponent = true;
    const engine::TypeInfo* componentType = nullptr;
    std::function<std::unique_ptr<ServiceObject>()> createPlain;
    // Whether a service object is of this type (or a subclass).
    std::function<bool(engine::Component*, ServiceObject*)> isInstance;
};

// Every service type of the game, in declaration order.
const std::vector<ServiceType>& RegisteredServiceTypes();

}  // namespace Lumetra::Quillon::Core
