/*
 * Carries push messages and tokens from the package's thread to the game: listeners put closures
 * into a locked inbox, and Update runs them with the service as argument. Awake has to create the
 * package object first, since no listening or subscribing happens while it is null. Enabling the
 * component governs the listeners, while SetEnable governs the topic subscription.
 */
#include "services/firebase/FirebaseMessagingService.h"

#include "engine/core/Platform.h"
#include "services/core/Development.h"

namespace Lumetra::Quillon::Core {

namespace msg = sdk::messaging;

FirebaseMessagingService::FirebaseMessagingService() = default;
FirebaseMessagingService::~FirebaseMessagingService() = default;

void FirebaseMessagingService::Awake() {
    sdk_ = std::make_unique<msg::Messaging>(msg::MessagingOptions{engine::Platform::PersistentDataPath()});
}

void FirebaseMessagingService::OnEnable() { Listen(); }
void FirebaseMessagingService::OnDisable() { StopListening(); }

void FirebaseMessagingService::OnDestroy() {
    // Needs the package object, so it comes before the reset; a StopListening after that returns
    // at once.
    StopListening();
    sdk_.reset();
}

void FirebaseMessagingService::Inbox::Put(std::function<void(FirebaseMessagingService&)> item) {
    std::lock_guard lock(mutex);
    items.push_back(std::move(item));
}

// Takes one item per pass until the inbox is empty, so an item added by a running handler is still
// handled in the same frame.
void FirebaseMessagingService::Update() {
    for (;;) {
        std::function<void(FirebaseMessagingService&)> item;
        {
            std::lock_guard lock(inbox_->mutex);
            if (inbox_->items.empty()) return;
            item = std::move(inbox_->items.front());
            inbox_->items.pop_front();
        }
        item(*this);  // outside the lock: a handler may do anything
    }
}

void FirebaseMessagingService::Listen() {
    // A nonzero key means the listeners are in place, so a repeated call cannot register them
    // twice.
    if (!sdk_ || messageKey_) return;
    sdk_->SetTokenRegistrationOnInitEnabled(true);
    // The package calls these on its own thread; the work is done on the main thread.
    std::shared_ptr<Inbox> inbox = inbox_;
    // The listener holds a share of the inbox and no pointer to the service, and it copies the
    // message because the item runs after this call has returned.
    messageKey_ = sdk_->AddMessageListener([inbox](const msg::Message& m) {
        inbox->Put([m](FirebaseMessagingService& self) { self.OnMessageReceived(m); });
    });
    tokenKey_ = sdk_->AddTokenListener([inbox](const std::string& token) {
        inbox->Put([token](FirebaseMessagingService& self) { self.OnTokenReceived(token); });
    });
    // Started last, so that both listeners are in place before the package begins to report.
    sdk_->Start();
}

void FirebaseMessagingService::StopListening() {
    if (!sdk_) return;
    if (messageKey_) sdk_->RemoveListener(messageKey_);
    if (tokenKey_) sdk_->RemoveListener(tokenKey_);
    messageKey_ = tokenKey_ = 0;
}

void FirebaseMessagingService::SetEnable(bool value) {
    m_enable = value;
    if (!value || !sdk_) return;
    if (!sdk_->Subscribe(topic))
        Development::Log("Firebase Messaging: \"" + topic + "\" is not a valid topic name", LogType::Error);
    Development::Log("Firebase Messaging Initialized");
}

void FirebaseMessagingService::OnMessageReceived(const msg::Message& m) {
    if (m.notification) {
        Development::Log("title: " + m.notification->title);
        Development::Log("body: " + m.notification->body);
    }
    if (!m.from.empty()) Development::Log("from: " + m.from);
    if (!m.link.empty()) Development::Log("link: " + m.link);
    if (!m.data.empty()) {
        Development::Log("data:");
        for (const auto& [key, value] : m.data) Development::Log("  " + key + ": " + value);
    }
    if (OnMessage) OnMessage(m);
}

void FirebaseMessagingService::OnTokenReceived(const std::string& token) {
    // Stored before OnToken runs, so a callback that reads Token() gets the new value.
    token_ = token;
    Development::Log("Received Registration Token");
    if (OnToken) OnToken(token);
}

}  // namespace Lumetra::Quillon::Core
