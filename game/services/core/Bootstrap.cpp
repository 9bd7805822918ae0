/*
 * Builds the service list and starts the services in two phases. Awake reads the package switches
 * and creates the registered services; Start appends the components found in its own object tree
 * and only then runs the start-up steps, so a Startup can look up the other services through
 * GetService. Both phases share m_Services, where a look-up returns the first match, so insertion
 * order matters. Creation follows Order, but start-up follows the order of the registration list.
 */
#include "services/core/Bootstrap.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

ENGINE_REGISTER_COMPONENT(Bootstrap)

namespace {
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The length test must come first, because std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

ServiceConfigurations ServiceConfigurations::Parse(const std::string& json) {
    ServiceConfigurations out;
    // With exceptions turned off, bad text yields a discarded value, which is tested below, rather
    // than a throw.
    auto j = nlohmann::json::parse(json, nullptr, false);
    out.hasArray = true;
    if (j.is_discarded() || !j.is_object()) {
        engine::log::Error("ServiceConfigurations is not valid JSON; every service package counts as on");
        out.hasArray = false;
        return out;
    }
    if (!j.contains("configs") || !j["configs"].is_array()) return out;
    for (auto& c : j["configs"]) {
        if (!c.is_object()) continue;
        ServiceConfiguration sc;
        // An entry without a text name keeps the empty name, which no look-up reaches because
        // IsServiceEnable answers empty names first. A missing or non-boolean "enable" leaves the
        // package on.
        if (c.contains("name") && c["name"].is_string()) sc.name = c["name"].get<std::string>();
        if (c.contains("enable") && c["enable"].is_boolean()) sc.enable = c["enable"].get<bool>();
        out.configs.push_back(sc);
    }
    return out;
}

// A package is on unless an entry turns it off. The first matching entry decides, so with "Ads"
// off and a later "ads" on, the package is off.
bool Bootstrap::IsServiceEnable(const std::string& serviceName) const {
    if (serviceName.empty() || !serviceConfigurations.hasArray) return true;
    for (const auto& c : serviceConfigurations.configs)
        if (EqualsIgnoreCase(c.name, serviceName)) return c.enable;
    return true;
}

void Bootstrap::LoadServiceConfigurations() {
    auto text = engine::Resources::LoadText("ServiceConfigurations");
    serviceConfigurations = text ? ServiceConfigurations::Parse(*text) : ServiceConfigurations{};
}

// The result points into `types`, so that vector must stay alive and unchanged while the order is
// in use. Order values 5, 0, 5 give the second type, then the first, then the third.
std::vector<const ServiceType*> Bootstrap::CreationOrder(const std::vector<ServiceType>& types) {
    std::vector<const ServiceType*> order;
    for (const auto& t : types) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const ServiceType* a, const ServiceType* b) {
        return a->inject.Order < b->inject.Order;
    });
    return order;
}

void Bootstrap::RegisterServices(const std::vector<ServiceType>& types, int platformCode) {
    for (const ServiceType* t : CreationOrder(types)) {
        if (!IsServiceEnable(t->inject.Package) || !t->inject.Enable) continue;
        // A target of -1 matches every platform.
        if (t->inject.TargetPlatform != -1 && t->inject.TargetPlatform != platformCode) continue;
        if (t->isComponent) {
            std::string objectName = t->inject.ObjectName.empty() ? t->name : t->inject.ObjectName;
            engine::GameObject* go = engine::World::CreateGameObject(objectName);
            engine::World::DontDestroyOnLoad(go);
            engine::Component* c = go->AddComponent(*t->componentType);
            m_Services.push_back({c, nullptr});
            Development::Log("Inject " + t->name, LogType::Log);
        } else {
            // The list owns a plain service through its shared pointer; a component entry holds
            // only a Ref, which As tests for null.
            m_Services.push_back({{}, t->createPlain()});
        }
    }
}

void Bootstrap::RunStartups(const std::vector<ServiceType>& types) {
    for (const auto& t : types) {
        if (!t.startupMark) continue;
        // Only the first listed instance of a marked type is started, since the break below ends
        // the search.
        for (const auto& s : m_Services) {
            if (!t.isInstance(s.component.Get(), s.plain.get())) continue;
            if (auto* startup = s.As<IStartup>()) {
                // Each step is guarded: one failing package must not keep the others from starting.
                try {
                    startup->Startup();
                } catch (const std::exception& e) {
                    Development::Log("Start-up of " + t.name + " failed: " + e.what(), LogType::Exception);
                }
            }
            break;
        }
    }
}

void Bootstrap::Awake() {
    // A second Bootstrap removes its whole object and returns before it creates any services, so
    // they are not registered twice.
    if (Instance && Instance != this) {
        engine::World::DestroyImmediate(gameObject());
        return;
    }
    // Set before the services are created, so GetService can already find those listed so far.
    Instance = this;
    LoadServiceConfigurations();
    RegisterServices(RegisteredServiceTypes(), static_cast<int>(engine::Platform::Code()));
    for (auto& o : dontDestroyObjects)
        if (o) engine::World::DontDestroyOnLoad(o.Get());
    engine::World::DontDestroyOnLoad(gameObject());
}

void Bootstrap::Start() {
    engine::World::VisitTree(gameObject(), false, [&](engine::GameObject* go) {
        // Appended after the registered services, so a registered one wins a look-up that both
        // satisfy.
        for (auto& c : go->components()) m_Services.push_back({c.get(), nullptr});
        return true;
    });
    RunStartups(RegisteredServiceTypes());
}

void Bootstrap::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the surviving instance.
    if (Instance == this) Instance = nullptr;
}

}  // namespace Lumetra::Quillon::Core
