// The push-messaging client: the token kept over restarts, topic names and topic messages,
// delivery on the package's own thread, and listeners that stop being called once removed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/testing/Harness.h"
#include "messaging/Messaging.h"

using namespace sdk::messaging;

namespace {

// A temporary folder that is deleted with the object. Declare it before whatever uses the path:
// locals are destroyed in reverse order, so the folder then goes last. The error_code form of
// remove_all reports a failure through `ec`, where an exception leaving a destructor would end the
// program.
struct Folder {
    std::string path = engine::testkit::MakeTempDir("ravlune-messaging");
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// What listeners saw, from the delivery thread.
struct Seen {
    // Listeners hold this while they write, and the test thread polls the counts through Froms()
    // and Tokens(), which lock it too. The tests read the lists directly only after WaitFor has
    // seen the expected count, so those writes are already visible.
    std::mutex mutex;
    std::vector<std::string> tokens;
    std::vector<std::string> froms;
    std::thread::id thread;
    std::size_t Froms() {
        std::lock_guard l(mutex);
        return froms.size();
    }
    std::size_t Tokens() {
        std::lock_guard l(mutex);
        return tokens.size();
    }
};

}  // namespace

TEST(Messaging, TheTokenIsDeliveredOnThePackagesThreadAndKeptOverARestart) {
    Folder folder;
    std::string first;
    {
        // The inner scope ends this client before the next one opens the same folder, which stands
        // for a restart of the program.
        Messaging m({folder.path});
        Seen seen;
        m.AddTokenListener([&](const std::string& t) {
            std::lock_guard l(seen.mutex);
            seen.tokens.push_back(t);
            seen.thread = std::this_thread::get_id();
        });
        m.Start();
        ASSERT_TRUE(engine::testkit::WaitFor([&] { return seen.Tokens() == 1; }));
        first = seen.tokens[0];
        EXPECT_EQ(first.size(), 64u);
        EXPECT_NE(seen.thread, std::this_thread::get_id());
    }
    const std::string file = folder.path + "/" + kTokenFileName;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask 077 keeps the permission bits of group and others: mode 0600 gives 0, while 0644
    // would give 044 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the token file is the owner's only";

    Messaging again({folder.path});
    // This client is never started, so the stored token has to be readable without Start().
    EXPECT_EQ(again.Token(), first);
    // A client given no folder has to come up with a token of its own, not the one stored above.
    Messaging elsewhere({});
    EXPECT_NE(elsewhere.Token(), first);
}

TEST(Messaging, TokenRegistrationCanBeHeldBack) {
    Messaging m({});
    Seen seen;
    m.AddTokenListener([&](const std::string& t) {
        std::lock_guard l(seen.mutex);
        seen.tokens.push_back(t);
    });
    m.AddMessageListener([&](const Message& msg) {
        std::lock_guard l(seen.mutex);
        seen.froms.push_back(msg.from);
    });
    m.SetTokenRegistrationOnInitEnabled(false);
    m.Start();
    // That something does not arrive cannot be waited for, so this message serves as a marker:
    // once it is through, a token queued at Start would have been seen as well.
    m.Deliver({"sender", std::nullopt, "", {}});
    ASSERT_TRUE(engine::testkit::WaitFor([&] { return seen.Froms() == 1; }));
    EXPECT_EQ(seen.Tokens(), 0u) << "the delivery thread is in order: a token would have come first";
}

TEST(Messaging, TopicNames) {
    // The lengths 900 and 901 lie on either side of the limit. A percent sign is a valid character
    // in itself, while spaces, slashes, letters outside ASCII and the empty name are refused.
    const std::pair<std::string, bool> cases[] = {
        {"TestTopic", true},
        {"news-1_a.b~c%20", true},
        {"", false},
        {"with space", false},
        {"a/b", false},
        {std::string(900, 'a'), true},
        {std::string(901, 'a'), false},
        {"ünïcode", false},
    };
    Messaging m({});
    for (const auto& [topic, valid] : cases) {
        SCOPED_TRACE(topic.substr(0, 20));
        // The check, the result of Subscribe and the state afterwards have to agree, so a refused
        // name must leave no subscription behind.
        EXPECT_EQ(Messaging::IsValidTopic(topic), valid);
        EXPECT_EQ(m.Subscribe(topic), valid);
        EXPECT_EQ(m.IsSubscribed(topic), valid);
    }
}

TEST(Messaging, TopicMessagesReachOnlySubscribersAndRemovedListenersHearNothing) {
    Messaging m({});
    Seen seen, removed;
    m.AddMessageListener([&](const Message& msg) {
        std::lock_guard l(seen.mutex);
        seen.froms.push_back(msg.from);
        seen.thread = std::this_thread::get_id();
    });
    const int gone = m.AddMessageListener([&](const Message& msg) {
        std::lock_guard l(removed.mutex);
        removed.froms.push_back(msg.from);
    });
    m.SetTokenRegistrationOnInitEnabled(false);
    m.Start();
    m.Subscribe("TestTopic");
    // Removed before the first Deliver, so the second listener must not see any of the three
    // messages.
    m.RemoveListener(gone);
    m.Deliver({"/topics/Other", Notification{"t", "b"}, "", {}});
    m.Deliver({"/topics/TestTopic", Notification{"t", "b"}, "", {}});
    // The sender here is not a topic, so no subscription is needed for it to arrive.
    m.Deliver({"server-7", std::nullopt, "https://example.invalid/x", {{"k", "v"}}});
    // Two of the three messages count. The one for the topic without a subscription is sent first,
    // so if it got through it would head the list and the comparison below would fail.
    ASSERT_TRUE(engine::testkit::WaitFor([&] { return seen.Froms() == 2; }));
    EXPECT_EQ(seen.froms, (std::vector<std::string>{"/topics/TestTopic", "server-7"}));
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(removed.Froms(), 0u);
}
