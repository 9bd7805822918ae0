// What a libcurl download (the game's HTTP client) sees from each fault of the content server.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ContentServer.h"

namespace fs = std::filesystem;
using contentserver::ContentServer;
using contentserver::Fault;
using contentserver::FaultKind;

namespace {

struct Transfer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// libcurl treats any return value other than the number of bytes it passed as a write error and
// aborts, so the full size * count is returned.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

Transfer Download(const std::string& url, const char* range = nullptr) {
    Transfer t;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Makes a status of 400 or above fail the transfer with CURLE_HTTP_RETURNED_ERROR and keeps
    // the error page out of the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t.body);
    // an inactivity limit like the game's, shortened: under 1000 bytes/s for 1 s
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 1L);
    if (range) curl_easy_setopt(curl, CURLOPT_RANGE, range);
    t.code = curl_easy_perform(curl);
    // The status has to be read before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);
    curl_easy_cleanup(curl);
    return t;
}

class CurlClient : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("contentserver-curl-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Quenby");
        body_.assign(50000, 'x');
        // Each byte is the last digit of its own offset, so offset 12003 holds '3' and a piece
        // that starts at the wrong place usually shows.
        for (std::size_t i = 0; i < body_.size(); ++i) body_[i] = static_cast<char>('0' + i % 10);
        std::ofstream(root_ / "Quenby" / "song.mp3", std::ios::binary) << body_;
        server_ = std::make_unique<ContentServer>(root_);
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
        // Joined without a slash, so BaseUrl() has to end with one.
        url_ = server_->BaseUrl() + "Quenby/song.mp3";
    }
    void TearDown() override {
        server_->Stop();
        fs::remove_all(root_);
    }
    fs::path root_;
    std::string body_, url_;
    std::unique_ptr<ContentServer> server_;
};

TEST_F(CurlClient, EachFaultEndsTheTransferAsItsKindOfFailure) {
    struct Case {
        Fault fault;
        CURLcode code;
        // Bytes that reach the callback before the end. Drop closes after 12000 of 50000, which
        // libcurl reports as a partial file. Stall goes quiet after 100 and trips the low-speed
        // limit about a second later. Drip at 100000 bytes per second stays far above that limit
        // and completes.
        std::size_t received;
    };
    const Case cases[] = {
        {Fault{}, CURLE_OK, 50000},
        {Fault{FaultKind::NotFound}, CURLE_HTTP_RETURNED_ERROR, 0},
        {Fault{FaultKind::ServerError}, CURLE_HTTP_RETURNED_ERROR, 0},
        {Fault{FaultKind::Drop, 12000}, CURLE_PARTIAL_FILE, 12000},
        {Fault{FaultKind::Stall, 100}, CURLE_OPERATION_TIMEDOUT, 100},
        {Fault{FaultKind::Drip, 0, 100000}, CURLE_OK, 50000},
    };
    for (const Case& c : cases) {
        // Each pass replaces the fault left by the one before, so one server handles all the
        // cases.
        server_->SetFault("*", c.fault);
        const Transfer t = Download(url_);
        EXPECT_EQ(t.code, c.code) << static_cast<int>(c.fault.kind) << ": " << curl_easy_strerror(t.code);
        EXPECT_EQ(t.body.size(), c.received) << static_cast<int>(c.fault.kind);
        if (c.code != CURLE_HTTP_RETURNED_ERROR) {
            EXPECT_TRUE(t.body == body_.substr(0, c.received)) << "got " << (t.body).size() << " bytes";
        }
    }
}

TEST_F(CurlClient, RangeRequestsResumeAPartialFile) {
    // Asks for everything from offset 40000, the last 10000 bytes, as a client would that already
    // has the first 40000.
    const Transfer t = Download(url_, "40000-");
    EXPECT_EQ(t.code, CURLE_OK);
    EXPECT_EQ(t.status, 206);
    EXPECT_TRUE(t.body == body_.substr(40000)) << "got " << (t.body).size() << " bytes";
}

}  // namespace
