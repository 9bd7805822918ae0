#pragma once
// Remote configuration: defaults from the resource "RemoteConfigDefaults" (a JSON object), values
// fetched from the address or file in the setting "RemoteConfigSource" when switched on, then
// activated and read through typed getters. Fetch results reach the main thread through the
// main-thread queue. The game reads no remote value and nothing switches it on yet.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/ServiceInterfaces.h"
#include "services/firebase/FirebaseService.h"

namespace sdk::remoteconfig {
class RemoteConfig;
}

namespace Lumetra::Quillon::Core {

class FirebaseRemoteConfigService : public FirebaseService, public IIRemoteRemoteConfig {
    ENGINE_COMPONENT(FirebaseRemoteConfigService)
public:
    static constexpr const char* kSourceSetting = "RemoteConfigSource";
    static constexpr const char* kDefaultsResource = "RemoteConfigDefaults";

    FirebaseRemoteConfigService();
    ~FirebaseRemoteConfigService() override;

    void Awake() override;
    void OnDestroy() override;

    bool Enable() const override { return m_enable; }
    void SetEnable(bool value) override;

    // Starts a fetch; the result is handled on the main thread. `isTest` changes nothing here.
    void FetchRemoteDataData(bool isTest);

    // 0, 0, "" and false for a key without a value or a value of another type; integers outside
    // the 32-bit range are clamped to it.
    std::int32_t GetIntValueRemoteConfig(const std::string& name) const;
    float GetFloatValueRemoteConfig(const std::string& name) const;
    std::string GetStringValueRemoteConfig(const std::string& name) const;
    bool GetBoolValueRemoteConfig(const std::string& name) const;
    void DisplayAllKeys() const;

    sdk::remoteconfig::RemoteConfig* Sdk() const { return sdk_.get(); }

    bool m_enable = false;
    float remoteConfigFetchTimeExpire = 0;  // hours a fetched value stays valid
    static inline std::function<void(bool)> onRemoteConfigFetchComplete;

private:
    void OnFetchDone(bool ok);

    std::unique_ptr<sdk::remoteconfig::RemoteConfig> sdk_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Lumetra::Quillon::Core
