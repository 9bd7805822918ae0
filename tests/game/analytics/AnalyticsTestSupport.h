#pragma once
// Shared set-up of the analytics tests: a container with the registered services of a platform,
// analytics switched on, and the event lines the analytics package wrote.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/Analytics.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/core/Bootstrap.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseServices.h"

namespace analytics_test {

using Json = nlohmann::ordered_json;

inline engine::testkit::HarnessOptions Options(std::string dataDir = {}) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/resources";
    o.audio = false;
    o.dataDir = std::move(dataDir);
    return o;
}

// The container of the given platform, its services created but not started.
inline Lumetra::Quillon::Core::Bootstrap* MakeContainer(
    engine::PlatformCode platform = engine::PlatformCode::LinuxDesktop) {
    using namespace Lumetra::Quillon::Core;
    engine::GameObject* go = engine::World::CreateDormant("Bootstrap", -1, nullptr);
    auto* b = static_cast<Bootstrap*>(engine::World::AddDormantComponent(go, Bootstrap::StaticType()));
    Bootstrap::Instance = b;
    b->serviceConfigurations = ServiceConfigurations::Parse(R"({"configs": []})");
    b->RegisterServices(RegisteredServiceTypes(), static_cast<int>(platform));
    return b;
}

// A container whose analytics is switched on and whose app-open count has been taken.
inline Lumetra::Quillon::Core::FirebaseAnalyticsService* EnabledAnalytics(engine::testkit::Harness& h) {
    MakeContainer();
    auto* service =
        Lumetra::Quillon::Core::Bootstrap::GetService<Lumetra::Quillon::Core::FirebaseAnalyticsService>();
    service->SetEnable(true);
    h.Step();
    return service;
}

inline std::vector<Json> Lines(const std::string& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

// The analytics events written so far (user-property lines left out).
inline std::vector<Json> Events(const std::string& dataDir) {
    std::vector<Json> out;
    for (auto& j : Lines(sdk::analytics::EventsFilePath(dataDir)))
        if (j.contains("event")) out.push_back(j);
    return out;
}

inline std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (auto& [k, v] : object.items()) keys.push_back(k);
    return keys;
}

struct ContainerReset {
    ~ContainerReset() {
        Lumetra::Quillon::Core::Bootstrap::Instance = nullptr;
        engine::Platform::SetCode(engine::PlatformCode::LinuxDesktop);
    }
};

}  // namespace analytics_test
