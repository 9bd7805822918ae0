#pragma once
// Push messaging: while its component is enabled it listens for the device's registration token
// and for received messages (both handed to the main thread, where its Update logs them and
// passes them to OnToken and OnMessage); switched on, it subscribes to `topic`. Nothing in the game switches
// it on yet.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "messaging/Messaging.h"
#include "services/ServiceInterfaces.h"
#include "services/firebase/FirebaseService.h"

namespace Lumetra::Quillon::Core {

class FirebaseMessagingService : public FirebaseService, public IFirebaseMessaging {
    ENGINE_COMPONENT(FirebaseMessagingService)
public:
    FirebaseMessagingService();
    ~FirebaseMessagingService() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Handles what the package has handed over since the last frame.
    void Update() override;

    bool Enable() const override { return m_enable; }
    void SetEnable(bool value) override;

    // The last token received (empty before); never logged.
    const std::string& Token() const { return token_; }
    sdk::messaging::Messaging* Sdk() const { return sdk_.get(); }

    // Called on the main thread after the message or token has been logged.
    std::function<void(const sdk::messaging::Message&)> OnMessage;
    std::function<void(const std::string&)> OnToken;

    bool m_enable = false;
    std::string topic = "TestTopic";

private:
    void Listen();
    void StopListening();
    void OnMessageReceived(const sdk::messaging::Message& message);
    void OnTokenReceived(const std::string& token);

    // Filled on the package's thread, emptied on the main thread.
    struct Inbox {
        std::mutex mutex;
        std::deque<std::function<void(FirebaseMessagingService&)>> items;
        void Put(std::function<void(FirebaseMessagingService&)> item);
    };

    std::unique_ptr<sdk::messaging::Messaging> sdk_;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    int messageKey_ = 0;
    int tokenKey_ = 0;
    std::string token_;
};

}  // namespace Lumetra::Quillon::Core
