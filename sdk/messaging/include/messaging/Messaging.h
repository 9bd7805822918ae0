// The push-messaging package's client: the device's registration token, topic subscriptions and
// received messages. Listeners are called on the package's delivery thread, never the caller's.
// The token is made once and kept (owner-only) in "messaging-token" in the data folder.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace sdk::messaging {

inline constexpr const char* kTokenFileName = "messaging-token";

struct Notification {
    std::string title;
    std::string body;
};

struct Message {
    std::string from;  // the sender, or "/topics/NAME" for a topic message
    std::optional<Notification> notification;
    std::string link;
    std::map<std::string, std::string> data;
};

struct MessagingOptions {
    std::string dataFolder;  // where the token is kept; empty: a new token each run
};

class Messaging {
public:
    using MessageListener = std::function<void(const Message&)>;
    using TokenListener = std::function<void(const std::string&)>;

    explicit Messaging(MessagingOptions options);
    ~Messaging();  // stops the delivery thread; messages not yet delivered are dropped
    Messaging(const Messaging&) = delete;
    Messaging& operator=(const Messaging&) = delete;

    // Whether Start hands the token to the token listeners (on by default).
    void SetTokenRegistrationOnInitEnabled(bool enabled);
    // Starts the delivery thread, once; then delivers the token when registration is enabled.
    void Start();

    int AddMessageListener(MessageListener listener);
    int AddTokenListener(TokenListener listener);
    // Removes a listener of either kind. After it returns the listener is not running and will
    // not be called again.
    void RemoveListener(int key);

    // Topic names: 1 to 900 of A-Z a-z 0-9 - _ . ~ %. False for any other name.
    static bool IsValidTopic(const std::string& topic);
    bool Subscribe(const std::string& topic);
    bool Unsubscribe(const std::string& topic);
    bool IsSubscribed(const std::string& topic) const;

    // The message source: queues a message as if pushed from the network. A topic message
    // ("/topics/NAME") reaches the listeners only while subscribed to NAME.
    void Deliver(Message message);

    // The token, made on first use. Not to be logged.
    std::string Token();

private:
    void Run();

    MessagingOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::mutex callMutex_;  // held while a listener runs
    std::deque<std::function<void()>> queue_;
    std::map<int, MessageListener> messageListeners_;
    std::map<int, TokenListener> tokenListeners_;
    std::set<std::string> topics_;
    std::string token_;
    int nextKey_ = 1;
    bool registerToken_ = true;
    bool started_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sdk::messaging
