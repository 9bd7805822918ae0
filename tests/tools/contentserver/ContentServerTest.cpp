#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "ContentServer.h"
#include "RawHttp.h"

namespace fs = std::filesystem;
using contentserver::ContentServer;
using contentserver::Fault;
using contentserver::FaultKind;

namespace {

std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return s;
}

void WriteFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("contentserver-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base_);
        root_ = base_ / "served";
        song_ = Pattern(100000);
        WriteFile(root_ / "Quenby" / "song.mp3", song_);
        WriteFile(root_ / "Ravlune" / "song.mp3", song_);
        WriteFile(root_ / "Quenby" / "song.bin", "chart");
        WriteFile(base_ / "secret.txt", "secret");
        WriteFile(root_ / "private.txt", "private");
        fs::create_symlink(base_ / "secret.txt", root_ / "Quenby" / "escape.bin");
        server = std::make_unique<ContentServer>(root_);
        std::string error;
        ASSERT_TRUE(server->Start(0, error)) << error;
    }
    void TearDown() override {
        server->Stop();
        fs::remove_all(base_);
    }

    fs::path base_, root_;
    std::string song_;
    std::unique_ptr<ContentServer> server;
};

TEST_F(ContentServerTest, ServesPrimaryAndMirrorWithTheirLength) {
    ASSERT_GT(server->port(), 0);
    httplib::Client client("127.0.0.1", server->port());
    for (const char* path : {"/Quenby/song.mp3", "/Ravlune/song.mp3"}) {
        auto res = client.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_TRUE(res->body == song_) << "got " << (res->body).size() << " bytes from " << path;
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(song_.size())) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "audio/mpeg") << path;
    }
    auto chart = client.Get("/Quenby/song.bin");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->body, "chart");
    EXPECT_EQ(server->RequestCount("/Quenby/song.mp3"), 1);
}

TEST_F(ContentServerTest, HeadGivesTheLengthWithoutTheBody) {
    const RawReply reply =
        RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(2000), "HEAD");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(HeaderValue(reply, "Content-Length"), std::to_string(song_.size()));
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(ContentServerTest, NamesNeverLeaveTheFolder) {
    const char* refused[] = {
        "/Quenby/../secret.txt",
        "/Quenby/../../secret.txt",
        "/Quenby/%2e%2e/private.txt",
        "/Quenby/..%2f..%2fsecret.txt",
        "/Quenby/escape.bin",
        "/Quenby/..\\private.txt",
        "/private.txt",
        "/Other/song.mp3",
        "/Quenby/",
        "/Quenby",
        "/Quenby/./song.mp3",
        "/Quenby//song.mp3",
        "/Quenby/song.mp3%00.txt",
        "/Quenby/song.mp3/",
    };
    for (const char* path : refused) {
        const RawReply reply = RawGet(server->port(), path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << path;
        EXPECT_EQ(reply.body.find("private"), std::string::npos) << path;
    }
    // the same server still serves a plain name
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.bin").status, 200);
}

TEST_F(ContentServerTest, StatusFaultsApplyPerPathOrEverywhere) {
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::NotFound});
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.mp3").status, 404);
    EXPECT_EQ(RawGet(server->port(), "/Ravlune/song.mp3").status, 200);

    server->SetFault("*", Fault{FaultKind::ServerError});
    EXPECT_EQ(RawGet(server->port(), "/Ravlune/song.mp3").status, 500);
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.mp3").status, 404) << "a path's own fault wins";

    server->SetFault("/Quenby/song.mp3", Fault{});
    server->SetFault("*", Fault{});
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.mp3").status, 200);
}

TEST_F(ContentServerTest, DropClosesTheConnectionAfterTheGivenBytes) {
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Drop, 10240});
    const RawReply reply = RawGet(server->port(), "/Quenby/song.mp3");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(HeaderValue(reply, "Content-Length"), std::to_string(song_.size()));
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_TRUE(reply.body == song_.substr(0, 10240)) << "got " << (reply.body).size() << " bytes";

    httplib::Client client("127.0.0.1", server->port());
    auto res = client.Get("/Quenby/song.mp3");
    EXPECT_FALSE(res) << "a real client sees the short body as an error";
}

TEST_F(ContentServerTest, StallSendsTheGivenBytesThenHoldsTheConnection) {
    server->SetFault("*", Fault{FaultKind::Stall, 5000});
    const RawReply reply = RawGet(server->port(), "/Ravlune/song.mp3", std::chrono::milliseconds(600));
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.closedByServer) << "a stalled transfer stays open";
    EXPECT_TRUE(reply.body == song_.substr(0, 5000)) << "got " << (reply.body).size() << " bytes";
}

TEST_F(ContentServerTest, AStallEndsAtTheStallLimit) {
    server->SetStallLimit(std::chrono::milliseconds(200));
    server->SetFault("*", Fault{FaultKind::Stall, 3000});
    const RawReply reply = RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(5000));
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_TRUE(reply.body == song_.substr(0, 3000)) << "got " << (reply.body).size() << " bytes";
}

TEST_F(ContentServerTest, StalledTransfersLeaveRoomForOthers) {
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Stall, 0});
    std::vector<std::thread> stalled;
    for (int i = 0; i < 24; ++i)
        stalled.emplace_back(
            [&] { RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(10000)); });
    // every one of the 24 stalled transfers is being served at once, and one more request is answered
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server->RequestCount("/Quenby/song.mp3") < 24 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int served = server->RequestCount("/Quenby/song.mp3");
    const std::string other =
        RawGet(server->port(), "/Ravlune/song.mp3", std::chrono::milliseconds(3000)).body;
    server->Stop();
    for (auto& t : stalled) t.join();
    EXPECT_EQ(served, 24);
    EXPECT_TRUE(other == song_) << "got " << (other).size() << " bytes";
}

TEST_F(ContentServerTest, StopReleasesAStalledTransfer) {
    server->SetFault("*", Fault{FaultKind::Stall, 0});
    RawReply reply;
    std::thread client(
        [&] { reply = RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(20000)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server->RequestCount("/Quenby/song.mp3") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(server->RequestCount("/Quenby/song.mp3"), 1) << "the request never reached the server";
    server->Stop();
    client.join();
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(ContentServerTest, DripDeliversTheWholeFileSlowly) {
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Drip, 0, 200000});
    const auto start = std::chrono::steady_clock::now();
    const RawReply reply = RawGet(server->port(), "/Quenby/song.mp3");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body == song_) << "got " << (reply.body).size() << " bytes";
    // 100000 bytes at 200000 bytes/s go out as 20000-byte pieces 0.1 s apart: at least 0.4 s
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

TEST_F(ContentServerTest, StartFailsOnAPortInUse) {
    ContentServer second(root_);
    std::string error;
    EXPECT_FALSE(second.Start(server->port(), error));
    EXPECT_NE(error.find(std::to_string(server->port())), std::string::npos);
}

TEST(ContentServerStart, RefusesAMissingFolder) {
    ContentServer server("/nonexistent/content/folder");
    std::string error;
    EXPECT_FALSE(server.Start(0, error));
    EXPECT_NE(error.find("not found"), std::string::npos);
}

}  // namespace
