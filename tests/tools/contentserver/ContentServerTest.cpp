/*
 * Runs the content server on a free port over a temporary folder and checks its replies to plain
 * requests, hostile paths, byte ranges and injected faults. The fixture builds the folder and
 * starts the server, and each test sets faults by path and then reads replies, mostly through
 * RawGet, which shows exactly what arrived and who ended the connection. Tests with stalled
 * clients wait on RequestCount before going on, and call Stop before joining their threads,
 * because Stop is what releases those transfers.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Gives text in which a shifted or misplaced piece is noticed. Stepping by 7 alone would repeat
// every 26 bytes. The i / 13 term stretches that to 169, so index 0 gives 'a', 1 gives 'h' and 13
// gives 'o', since (91 + 1) % 26 = 14.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return s;
}

void WriteFile(const fs::path& path, const std::string& data) {
    // Creates missing parents, so a test can name a file in a folder that does not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        base_ = fs::temp_directory_path() / ("contentserver-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed run with the same process id may have left.
        fs::remove_all(base_);
        root_ = base_ / "served";
        song_ = Pattern(100000);
        WriteFile(root_ / "Quenby" / "song.mp3", song_);
        WriteFile(root_ / "Ravlune" / "song.mp3", song_);
        WriteFile(root_ / "Quenby" / "song.bin", "chart");
        // Three files that must not be reachable: one outside the served root, one directly in the
        // root but in neither song folder, and a link whose own name is acceptable but whose
        // target lies outside.
        WriteFile(base_ / "secret.txt", "secret");
        WriteFile(root_ / "private.txt", "private");
        fs::create_symlink(base_ / "secret.txt", root_ / "Quenby" / "escape.bin");
        server = std::make_unique<ContentServer>(root_);
        std::string error;
        // Port 0 lets the system choose a free port, which the tests then read from port().
        ASSERT_TRUE(server->Start(0, error)) << error;
    }
    void TearDown() override {
        // The server stops before its files are deleted.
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
        // Compared inside EXPECT_TRUE so that a mismatch prints a size rather than two texts of
        // 100000 characters.
        EXPECT_TRUE(res->body == song_) << "got " << (res->body).size() << " bytes from " << path;
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(song_.size())) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "audio/mpeg") << path;
    }
    auto chart = client.Get("/Quenby/song.bin");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->body, "chart");
    // Counts are kept per path: the mirror request above does not add to this one.
    EXPECT_EQ(server->RequestCount("/Quenby/song.mp3"), 1);
}

TEST_F(ContentServerTest, HeadGivesTheLengthWithoutTheBody) {
    // Read from the raw socket, because an HTTP library would know that HEAD has no body and could
    // hide one sent by mistake.
    const RawReply reply =
        RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(2000), "HEAD");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(HeaderValue(reply, "Content-Length"), std::to_string(song_.size()));
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(ContentServerTest, NamesNeverLeaveTheFolder) {
    // These go out through RawGet exactly as written, with nothing tidying the dots or slashes
    // first. The list covers plain and percent-encoded parent steps, a backslash, the link, an
    // unknown folder, folder names without a file, redundant segments, an encoded zero byte and a
    // trailing slash.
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
        // Beyond the status, the reply must not carry the text of either file. It also must not
        // echo a requested path that contains one of these words.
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

    // "*" covers the paths without a fault of their own, so the mirror now fails with 500 while
    // the primary keeps its 404.
    server->SetFault("*", Fault{FaultKind::ServerError});
    EXPECT_EQ(RawGet(server->port(), "/Ravlune/song.mp3").status, 500);
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.mp3").status, 404) << "a path's own fault wins";

    // A default Fault has the kind None and clears the entry. Both entries must be cleared before
    // the primary is served normally again.
    server->SetFault("/Quenby/song.mp3", Fault{});
    server->SetFault("*", Fault{});
    EXPECT_EQ(RawGet(server->port(), "/Quenby/song.mp3").status, 200);
}

TEST_F(ContentServerTest, DropClosesTheConnectionAfterTheGivenBytes) {
    // The headers still promise 100000 bytes and a status of 200, so only the early close after
    // 10240 bytes reveals the failure.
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
    // The client gives up after 600 ms of silence. closedByServer is then false, because the read
    // timed out instead of reaching the end of the stream.
    const RawReply reply = RawGet(server->port(), "/Ravlune/song.mp3", std::chrono::milliseconds(600));
    EXPECT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.closedByServer) << "a stalled transfer stays open";
    EXPECT_TRUE(reply.body == song_.substr(0, 5000)) << "got " << (reply.body).size() << " bytes";
}

TEST_F(ContentServerTest, AStallEndsAtTheStallLimit) {
    // The limit of 200 ms is far below the client's 5000 ms, so the close seen below must come
    // from the server.
    server->SetStallLimit(std::chrono::milliseconds(200));
    server->SetFault("*", Fault{FaultKind::Stall, 3000});
    const RawReply reply = RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(5000));
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_TRUE(reply.body == song_.substr(0, 3000)) << "got " << (reply.body).size() << " bytes";
}

TEST_F(ContentServerTest, StalledTransfersLeaveRoomForOthers) {
    // With 0 bytes allowed, the transfer stalls before any of the body is sent.
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Stall, 0});
    std::vector<std::thread> stalled;
    for (int i = 0; i < 24; ++i)
        stalled.emplace_back(
            [&] { RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(10000)); });
    // every one of the 24 stalled transfers is being served at once, and one more request is answered
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until every stalled request has been counted, or 5 seconds have passed, so the extra
    // request below really competes with all of them.
    while (server->RequestCount("/Quenby/song.mp3") < 24 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int served = server->RequestCount("/Quenby/song.mp3");
    const std::string other =
        RawGet(server->port(), "/Ravlune/song.mp3", std::chrono::milliseconds(3000)).body;
    // Stop ends the stalled transfers, so the joins return soon instead of sitting out the 10
    // second read timeout. The expectations come after the joins, once no thread is left running.
    server->Stop();
    for (auto& t : stalled) t.join();
    EXPECT_EQ(served, 24);
    EXPECT_TRUE(other == song_) << "got " << (other).size() << " bytes";
}

TEST_F(ContentServerTest, StalledClientsOfEveryKindLeaveRoomForOthers) {
    // More stalled clients of each kind than a fixed pool of threads would hold: connections that
    // send nothing, requests cut off before their end, and transfers stalled by a fault.
    constexpr int kEach = 40;
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Stall, 0});
    std::vector<int> sockets;
    // An empty text means the client connects and sends nothing. The next group sends a request
    // that lacks its closing blank line, so the server keeps waiting for the rest.
    for (int i = 0; i < kEach; ++i) sockets.push_back(OpenStalledClient(server->port(), ""));
    for (int i = 0; i < kEach; ++i)
        sockets.push_back(OpenStalledClient(server->port(), "GET /Quenby/song.bin HTTP/1.1\r\nHost: 1"));
    std::vector<std::thread> stalled;
    for (int i = 0; i < kEach; ++i)
        stalled.emplace_back(
            [&] { RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(10000)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (server->RequestCount("/Quenby/song.mp3") < kEach && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int served = server->RequestCount("/Quenby/song.mp3");
    const RawReply other = RawGet(server->port(), "/Ravlune/song.mp3", std::chrono::milliseconds(3000));
    // These sockets belong to the test and have no thread to close them. A value of -1 marks a
    // connection that failed, which is counted further down.
    for (int fd : sockets)
        if (fd >= 0) ::close(fd);
    server->Stop();
    for (auto& t : stalled) t.join();
    EXPECT_EQ(std::count(sockets.begin(), sockets.end(), -1), 0) << "every stalled client connected";
    EXPECT_EQ(served, kEach) << "every stalled transfer is being served at once";
    EXPECT_EQ(other.status, 200);
    EXPECT_TRUE(other.body == song_) << "got " << other.body.size() << " bytes";
}

TEST_F(ContentServerTest, RangesAreCheckedAgainstTheFile) {
    const std::string size = std::to_string(song_.size());  // 100000
    // Offsets run from 0 to 99999. An end past the file is cut to 99999, and "-10" means the last
    // ten bytes, from 99990. A start at or past 100000, or a suffix of zero bytes, gets 416 with
    // the size alone. A list of several ranges is answered with the whole file and 200.
    const struct {
        const char* range;
        int status;
        std::string contentRange;
        std::string body;
    } cases[] = {
        {"bytes=0-9", 206, "bytes 0-9/" + size, song_.substr(0, 10)},
        {"bytes=99990-", 206, "bytes 99990-99999/" + size, song_.substr(99990)},
        {"bytes=99990-5000000", 206, "bytes 99990-99999/" + size, song_.substr(99990)},
        {"bytes=-10", 206, "bytes 99990-99999/" + size, song_.substr(99990)},
        {"bytes=-5000000", 206, "bytes 0-99999/" + size, song_},
        {"bytes=100000-", 416, "bytes */" + size, ""},
        {"bytes=5000000-", 416, "bytes */" + size, ""},
        {"bytes=5000000-5000009", 416, "bytes */" + size, ""},
        {"bytes=-0", 416, "bytes */" + size, ""},
        {"bytes=0-1,5-6", 200, "", song_},
    };
    for (const auto& c : cases) {
        for (const char* method : {"GET", "HEAD"}) {
            const RawReply reply = RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(2000),
                                          method, std::string("Range: ") + c.range + "\r\n");
            const std::string at = std::string(method) + " " + c.range;
            EXPECT_EQ(reply.status, c.status) << at;
            EXPECT_EQ(HeaderValue(reply, "Content-Range"), c.contentRange) << at;
            // HEAD must give the same status and headers as GET, so the length below is still that
            // of the body GET would carry.
            const std::string expected = std::string(method) == "GET" ? c.body : "";
            EXPECT_TRUE(reply.body == expected) << at << ": got " << reply.body.size() << " bytes";
            EXPECT_EQ(HeaderValue(reply, "Content-Length"), std::to_string(c.body.size())) << at;
            // Had the server sent less than its length and kept waiting, the read would have timed
            // out after 2 seconds and this would be false.
            EXPECT_TRUE(reply.closedByServer) << at << ": the reply ends where its length says";
        }
    }
    // an empty file has a length and no range fits it
    WriteFile(root_ / "Quenby" / "empty.bin", "");
    for (const char* method : {"GET", "HEAD"}) {
        const RawReply whole =
            RawGet(server->port(), "/Quenby/empty.bin", std::chrono::milliseconds(2000), method);
        EXPECT_EQ(whole.status, 200) << method;
        EXPECT_EQ(HeaderValue(whole, "Content-Length"), "0") << method;
        EXPECT_TRUE(whole.closedByServer) << method;
        // Even the last single byte does not exist in an empty file, so the suffix form is refused
        // here, though it is cut to fit in a file that has content.
        const RawReply part = RawGet(server->port(), "/Quenby/empty.bin", std::chrono::milliseconds(2000),
                                     method, "Range: bytes=-1\r\n");
        EXPECT_EQ(part.status, 416) << method;
        EXPECT_EQ(HeaderValue(part, "Content-Range"), "bytes */0") << method;
    }
    // a file too small for the range is refused the same way
    const RawReply chart = RawGet(server->port(), "/Quenby/song.bin", std::chrono::milliseconds(2000), "GET",
                                  "Range: bytes=5-\r\n");
    // The file is "chart", five bytes at offsets 0 to 4, so 5 is the first start that fails.
    EXPECT_EQ(chart.status, 416);
    EXPECT_EQ(HeaderValue(chart, "Content-Range"), "bytes */5");
}

TEST_F(ContentServerTest, OnlyRegularFilesOfBoundedSizeAreServed) {
    // Opening a pipe for reading normally blocks until somebody writes to it, so a server that
    // simply opened this name could hang. The pipe and the folder both carry an ordinary file
    // extension, which leaves their type as the reason for the 404.
    ASSERT_EQ(::mkfifo((root_ / "Quenby" / "pipe.bin").c_str(), 0644), 0);
    fs::create_directories(root_ / "Quenby" / "folder.bin");
    {
        // sparse: no disk is used for the bytes past the end
        std::ofstream(root_ / "Quenby" / "huge.mp3", std::ios::binary);
        // One byte over the limit, the smallest size that must be refused. This is answered with
        // 500, not 404.
        fs::resize_file(root_ / "Quenby" / "huge.mp3", contentserver::kMaxServedFileBytes + 1);
    }
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/Quenby/pipe.bin", 404},
        {"/Quenby/folder.bin", 404},
        {"/Quenby/huge.mp3", 500},
        {"/Quenby/song.bin", 200},
    };
    for (const auto& c : cases) EXPECT_EQ(RawGet(server->port(), c.path).status, c.status) << c.path;
}

TEST_F(ContentServerTest, StopReleasesAStalledTransfer) {
    server->SetFault("*", Fault{FaultKind::Stall, 0});
    RawReply reply;
    std::thread client(
        [&] { reply = RawGet(server->port(), "/Quenby/song.mp3", std::chrono::milliseconds(20000)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stop must meet a transfer already in progress, so the test first waits until the request has
    // been counted.
    while (server->RequestCount("/Quenby/song.mp3") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(server->RequestCount("/Quenby/song.mp3"), 1) << "the request never reached the server";
    server->Stop();
    // The client thread writes reply, so it may only be read after the join.
    client.join();
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_TRUE(reply.body.empty());
}

TEST_F(ContentServerTest, DripDeliversTheWholeFileSlowly) {
    // The middle number is the byte count used by Drop and Stall, and the last is the rate in
    // bytes per second.
    server->SetFault("/Quenby/song.mp3", Fault{FaultKind::Drip, 0, 200000});
    const auto start = std::chrono::steady_clock::now();
    // The read timeout applies to each wait for data, not to the whole reply, so the pauses
    // between pieces do not end the transfer.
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
    // The fixture's server already holds this port. The message must name the port.
    EXPECT_FALSE(second.Start(server->port(), error));
    EXPECT_NE(error.find(std::to_string(server->port())), std::string::npos);
}

// Does not use the fixture, since no folder may exist here. Start is what reports the problem; the
// constructor accepts the path.
TEST(ContentServerStart, RefusesAMissingFolder) {
    ContentServer server("/nonexistent/content/folder");
    std::string error;
    EXPECT_FALSE(server.Start(0, error));
    EXPECT_NE(error.find("not found"), std::string::npos);
}

}  // namespace
