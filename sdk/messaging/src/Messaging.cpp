/*
 * Makes and keeps the device token and passes messages to listeners on one delivery thread.
 * Deliver and Start queue closures, which Run takes in order and calls with mutex_ released; each
 * closure copies the listener map and calls the listeners one by one. mutex_ guards the queue,
 * maps, topics and token, while callMutex_ is held during a listener's call so that RemoveListener
 * can wait for it. Code that needs both takes callMutex_ first. Messages queued before Start wait
 * until the thread runs.
 */
#include "messaging/Messaging.h"

#include <sys/stat.h>

#include <random>

#include "engine/core/Resources.h"

namespace sdk::messaging {

namespace {

// Each digit comes from the low four bits of one draw: 0x2b & 15 is 11, which gives 'b'. 64 digits
// make 256 bits.
std::string NewToken() {
    std::random_device random;
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 64; ++i) token += hex[random() & 15u];
    return token;
}

// Has to accept exactly what NewToken makes. Stored text of another length, even just a trailing
// newline more, is refused, and Token then makes a new token.
bool IsTokenText(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Messaging::Messaging(MessagingOptions options) : options_(std::move(options)) {}

Messaging::~Messaging() {
    {
        // Set under the lock, so Run cannot test its wait condition, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Messaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    registerToken_ = enabled;
}

void Messaging::Start() {
    bool deliverToken = false;
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        deliverToken = registerToken_;
        thread_ = std::thread([this] { Run(); });
    }
    if (!deliverToken) return;
    // Called with mutex_ released, because Token locks it too and a std::mutex cannot be locked
    // twice by one thread.
    const std::string token = Token();
    std::lock_guard lock(mutex_);
    queue_.push_back([this, token] {
        std::map<int, TokenListener> listeners;
        {
            std::lock_guard l(mutex_);
            listeners = tokenListeners_;
        }
        for (auto& [key, listener] : listeners) {
            std::lock_guard call(callMutex_);
            // The key is looked up again because the listener may have been removed since the map
            // was copied. With callMutex_ already held, RemoveListener on another thread cannot
            // return between this check and the call.
            std::unique_lock l(mutex_);
            if (!tokenListeners_.count(key)) continue;
            // Released for the call, so a listener can itself use methods that lock mutex_, such
            // as Subscribe or Deliver.
            l.unlock();
            listener(token);
        }
    });
    wake_.notify_all();
}

void Messaging::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

int Messaging::AddMessageListener(MessageListener listener) {
    std::lock_guard lock(mutex_);
    messageListeners_[nextKey_] = std::move(listener);
    return nextKey_++;
}

int Messaging::AddTokenListener(TokenListener listener) {
    std::lock_guard lock(mutex_);
    tokenListeners_[nextKey_] = std::move(listener);
    return nextKey_++;
}

void Messaging::RemoveListener(int key) {
    // Taking the call lock waits for a listener that is running now (unless it is this thread's).
    std::unique_lock call(callMutex_, std::defer_lock);
    if (std::this_thread::get_id() != thread_.get_id()) call.lock();
    std::lock_guard lock(mutex_);
    // Both kinds draw their keys from nextKey_, so a key is in at most one of the maps and the
    // other erase does nothing.
    messageListeners_.erase(key);
    tokenListeners_.erase(key);
}

bool Messaging::IsValidTopic(const std::string& topic) {
    if (topic.empty() || topic.size() > 900) return false;
    for (char c : topic) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
        if (!ok) return false;
    }
    return true;
}

bool Messaging::Subscribe(const std::string& topic) {
    if (!IsValidTopic(topic)) return false;
    std::lock_guard lock(mutex_);
    topics_.insert(topic);
    return true;
}

bool Messaging::Unsubscribe(const std::string& topic) {
    std::lock_guard lock(mutex_);
    return topics_.erase(topic) > 0;
}

bool Messaging::IsSubscribed(const std::string& topic) const {
    std::lock_guard lock(mutex_);
    return topics_.count(topic) > 0;
}

void Messaging::Deliver(Message message) {
    std::lock_guard lock(mutex_);
    queue_.push_back([this, message = std::move(message)] {
        std::map<int, MessageListener> listeners;
        {
            std::lock_guard l(mutex_);
            static const std::string kTopicPrefix = "/topics/";
            // rfind at position 0 tests for the prefix: "/topics/news" is looked up as "news". The
            // subscription is checked when the task runs, not when Deliver is called, so
            // unsubscribing in between drops the message.
            if (message.from.rfind(kTopicPrefix, 0) == 0 &&
                !topics_.count(message.from.substr(kTopicPrefix.size())))
                return;
            listeners = messageListeners_;
        }
        for (auto& [key, listener] : listeners) {
            std::lock_guard call(callMutex_);
            std::unique_lock l(mutex_);
            if (!messageListeners_.count(key)) continue;
            l.unlock();
            listener(message);
        }
    });
    wake_.notify_all();
}

std::string Messaging::Token() {
    // Held through the file access as well, so two threads asking at once cannot make two
    // different tokens.
    std::lock_guard lock(mutex_);
    if (!token_.empty()) return token_;
    const std::string file = options_.dataFolder.empty() ? "" : options_.dataFolder + "/" + kTokenFileName;
    if (!file.empty()) {
        auto text = engine::ReadRegularFile(file, 256);
        if (text && IsTokenText(*text)) token_ = *text;
    }
    if (token_.empty()) {
        token_ = NewToken();
        if (!file.empty()) {
            engine::WriteFileAtomically(file, token_, nullptr, false);
            ::chmod(file.c_str(), 0600);  // the token identifies the device: owner-only
        }
    }
    return token_;
}

}  // namespace sdk::messaging
