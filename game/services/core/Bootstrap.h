#pragma once
// The service container: created in the first scene, it creates every registered service that is
// switched on and meant for this platform, keeps them in one ordered list, answers look-ups by
// type or interface, and runs the start-up steps.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "services/core/ServiceTypes.h"

namespace Lumetra::Quillon::Core {

struct ServiceConfiguration {
    std::string name;
    bool enable = true;
};

struct ServiceConfigurations {
    bool hasArray = false;  // false when the list is missing: every package counts as on
    std::vector<ServiceConfiguration> configs;
    // Parses {"configs": [{"name": ..., "enable": ...}]}; a missing "configs" is an empty array.
    static ServiceConfigurations Parse(const std::string& json);
};

class Bootstrap : public engine::Component {
    ENGINE_COMPONENT(Bootstrap)
public:
    static inline Bootstrap* Instance = nullptr;

    std::vector<engine::Ref<engine::GameObject>> dontDestroyObjects;
    ServiceConfigurations serviceConfigurations;

    struct Service {
        engine::Ref<engine::Component> component;  // a component service ...
        std::shared_ptr<ServiceObject> plain;      // ... or a plain one
        template <class T>
        T* As() const {
            if (plain) return dynamic_cast<T*>(plain.get());
            engine::Component* c = component.Get();
            return c ? dynamic_cast<T*>(c) : nullptr;
        }
    };
    std::vector<Service> m_Services;

    static void DeclareFields(engine::FieldList<Bootstrap>& f) {
        f.Add("dontDestroyObjects", &Bootstrap::dontDestroyObjects);
    }

    template <class T>
    static T* GetService() {
        return Instance ? Instance->GetRequiredService<T>() : nullptr;
    }
    template <class T>
    T* GetRequiredService() const {
        for (const auto& s : m_Services)
            if (T* t = s.As<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* AddService() {
        auto obj = std::make_shared<T>();
        T* raw = obj.get();
        m_Services.push_back({{}, std::move(obj)});
        return raw;
    }

    bool IsServiceEnable(const std::string& serviceName) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The steps of creation, separately callable for tests.
    void LoadServiceConfigurations();
    void RegisterServices(const std::vector<ServiceType>& types, int platformCode);
    void RunStartups(const std::vector<ServiceType>& types);

    // Types sorted for creation: by Order, declaration order among equals.
    static std::vector<const ServiceType*> CreationOrder(const std::vector<ServiceType>& types);
};

}  // namespace Lumetra::Quillon::Core
