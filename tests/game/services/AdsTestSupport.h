#pragma once
// Set-up of the ad tests: the registered services in a container, analytics switched on, the ad
// package started through its start-up service with chosen network settings, and the analytics
// lines the ad units wrote.
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/Mediation.h"
#include "analytics/Analytics.h"
#include "engine/core/Platform.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/ServiceInterfaces.h"
#include "services/ads/AdManager.h"
#include "services/ads/IronSourceServices.h"
#include "services/ads/TalmerServices.h"
#include "services/analytics/PlainServices.h"
#include "services/core/Bootstrap.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseServices.h"

namespace ads_test {

using Json = nlohmann::ordered_json;
using namespace Lumetra::Quillon::Core;

struct Network {
    float fillRate = 1;
    float loadDelay = 1;
    float adSeconds = 5;
    int showFailureCode = 0;
};

// A started container: services created, analytics on, the ad package started. Tears down in
// the right order: the package's queued events are run while their units still live.
class AdsFixture {
public:
    explicit AdsFixture(Network network = {}, bool analytics = true) : harness_(Options()) {
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kFillRateKey, network.fillRate);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kLoadDelayKey, network.loadDelay);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, network.adSeconds);
        engine::Settings::SetInt(sdk::ads::NetworkSettings::kShowFailureCodeKey, network.showFailureCode);
        engine::GameObject* go = engine::World::CreateDormant("Bootstrap", -1, nullptr);
        container_ = static_cast<Bootstrap*>(engine::World::AddDormantComponent(go, Bootstrap::StaticType()));
        Bootstrap::Instance = container_;
        container_->serviceConfigurations = ServiceConfigurations::Parse(R"({"configs": []})");
        container_->RegisterServices(RegisteredServiceTypes(), static_cast<int>(engine::Platform::Code()));
        if (analytics) Bootstrap::GetService<FirebaseAnalyticsService>()->SetEnable(true);
        Bootstrap::GetService<IronSourceService>()->Startup();
        harness_.Step();  // the units start and subscribe; the app-open count is taken
    }
    ~AdsFixture() {
        sdk::ads::Mediation::Shutdown();
        DoOnMainThread::RunQueued();
        Bootstrap::Instance = nullptr;
    }
    AdsFixture(const AdsFixture&) = delete;
    AdsFixture& operator=(const AdsFixture&) = delete;

    static engine::testkit::HarnessOptions Options() {
        engine::testkit::HarnessOptions o;
        o.resourceDir = RAVLUNE_TEST_FIXTURES "/ads/resources";
        o.audio = false;
        return o;
    }

    engine::testkit::Harness& h() { return harness_; }
    void Step(int frames = 1) { harness_.Step(frames); }

    // Steps until the pred holds, at most `seconds` of frames.
    template <class Pred>
    bool StepFor(double seconds, Pred pred) {
        return harness_.StepUntil(pred, static_cast<int>(seconds * 60));
    }

    // The ad events (names beginning "fullads_" or "videoads_") written so far, in order.
    std::vector<Json> AdEvents() const {
        std::vector<Json> out;
        std::ifstream in(sdk::analytics::EventsFilePath(harness_.DataDir()));
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (!j.contains("event")) continue;
            std::string name = j["event"];
            if (name.rfind("fullads_", 0) == 0 || name.rfind("videoads_", 0) == 0) out.push_back(j);
        }
        return out;
    }
    std::vector<std::string> AdEventNames() const {
        std::vector<std::string> out;
        for (auto& j : AdEvents()) out.push_back(j["event"]);
        return out;
    }

private:
    engine::testkit::Harness harness_;
    Bootstrap* container_ = nullptr;
};

// A request's callbacks, recorded in the order they ran.
struct Calls {
    std::vector<std::string> order;
    Talmer::Services::AdManager::Callback Mark(std::string name) {
        return [this, name] { order.push_back(name); };
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(order.begin(), order.end(), name));
    }
};

}  // namespace ads_test
