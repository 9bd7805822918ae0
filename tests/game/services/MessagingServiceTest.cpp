// The messaging service: the token and messages reach the game on the main thread and are logged
// (never the token itself); switching on subscribes to the topic.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "services/core/DoOnMainThread.h"
#include "services/firebase/FirebaseMessagingService.h"

using namespace engine;
using namespace Lumetra::Quillon::Core;
namespace msg = sdk::messaging;

namespace {

testkit::HarnessOptions Options() {
    testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_TEST_FIXTURES "/notifications/resources";
    o.audio = false;
    return o;
}

struct Received {
    std::vector<std::string> froms;
    std::string token;
    // The hooks combine into this with "or", so a single call on the wrong thread keeps it true
    // whatever comes later.
    bool offMainThread = false;
};

FirebaseMessagingService* MakeService(Received& r) {
    World::CreateGameObject("DoOnMainThread")->AddComponent<DoOnMainThread>();
    GameObject* go = World::CreateGameObject("FirebaseMessagingService");
    go->SetActive(false);  // hooks set before it listens
    auto* service = go->AddComponent<FirebaseMessagingService>();
    // The thread that builds the service also steps the harness, so its id is the one both hooks
    // must run on.
    const auto main = std::this_thread::get_id();
    service->OnToken = [&r, main](const std::string& t) {
        r.token = t;
        r.offMainThread |= std::this_thread::get_id() != main;
    };
    service->OnMessage = [&r, main](const msg::Message& m) {
        r.froms.push_back(m.from);
        r.offMainThread |= std::this_thread::get_id() != main;
    };
    // Activating the object starts the listening. With both hooks already in place, a token that
    // arrives early cannot be missed.
    go->SetActive(true);
    return service;
}

}  // namespace

TEST(MessagingService, TheTokenArrivesOnTheMainThreadAndIsNeverLogged) {
    testkit::Harness h(Options());
    // The capture starts before the service is made, so lines written during its start are
    // searched for the token too.
    log::StartCapture();
    Received r;
    FirebaseMessagingService* service = MakeService(r);
    ASSERT_TRUE(h.StepUntil([&] { return !r.token.empty(); }, testkit::kWorkerDeadline));
    EXPECT_FALSE(r.offMainThread);
    EXPECT_EQ(service->Token(), r.token);
    EXPECT_TRUE(log::CapturedContains("Received Registration Token"));
    // The wait above has made sure that the token is not empty, so this searches the log for real
    // text.
    EXPECT_FALSE(log::CapturedContains(r.token));
}

TEST(MessagingService, MessagesAreLoggedAndHandedOverOnTheMainThread) {
    testkit::Harness h(Options());
    Received r;
    FirebaseMessagingService* service = MakeService(r);
    // Listening alone does not subscribe; the topic is joined only by SetEnable below.
    EXPECT_FALSE(service->Sdk()->IsSubscribed("TestTopic"));
    log::StartCapture();
    service->SetEnable(true);
    EXPECT_TRUE(service->Sdk()->IsSubscribed("TestTopic"));
    EXPECT_TRUE(log::CapturedContains("Firebase Messaging Initialized"));

    // The message for the other topic goes first, so if it were let through it would be expected
    // ahead of the wanted one and spoil the comparison of senders.
    service->Sdk()->Deliver({"/topics/Elsewhere", msg::Notification{"No", "Not subscribed"}, "", {}});
    service->Sdk()->Deliver({"/topics/TestTopic",
                             msg::Notification{"New songs", "Three new tracks"},
                             "ravlune://shop",
                             {{"song", "a12"}, {"gift", "50"}}});
    ASSERT_TRUE(h.StepUntil([&] { return !r.froms.empty(); }, testkit::kWorkerDeadline));
    EXPECT_EQ(r.froms, (std::vector<std::string>{"/topics/TestTopic"}));
    EXPECT_FALSE(r.offMainThread);
    // Each line is looked for on its own, so the order of the log lines and of the data pairs is
    // not checked.
    for (const char* line : {"title: New songs", "body: Three new tracks", "from: /topics/TestTopic",
                             "link: ravlune://shop", "data:", "  gift: 50", "  song: a12"})
        EXPECT_TRUE(log::CapturedContains(line)) << line;
    // This text occurs only in the body of the first message, so it shows that the message was not
    // logged either.
    EXPECT_FALSE(log::CapturedContains("Not subscribed"));
}
