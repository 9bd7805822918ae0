// The song downloader against the real content server on 127.0.0.1 and its faults: what each
// fault ends as, which files are left, the mirror, the cache rule, and the application pause.
#include <gtest/gtest.h>

#include <memory>

#include "ContentServer.h"
#include "DownloadTestSupport.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Backend.h"
#include "songs/SongCache.h"
#include "songs/SongStorage.h"
#include "songs/download/ContentSettings.h"
#include "songs/download/DownloadDataHelper.h"

using namespace download_test;
using contentserver::Fault;
using contentserver::FaultKind;

namespace {

// Drives the song downloader through a headless engine harness against a local content server and
// checks how every fetch ends. The fixture puts the same song under both server addresses, starts
// the server and points the downloader at it. A test sets faults or files, calls Fetch, then steps
// frames until a callback has filled its Outcome. The checks that follow compare callbacks,
// messages, files in the data folder and the server's request counts, which keep adding up within
// a test.
constexpr const char* kTransferError = "An error occurred while downloading song data";
constexpr const char* kCouldNotStart = "Could not download song data";

// Collects what the callbacks of one fetch report. Fetch hands out references to it, so it has to
// outlive the transfer.
struct Outcome {
    std::vector<int> percents;
    int existing = 0, completed = 0, failed = 0;
    std::string message;
    // A sum rather than a flag, so a fetch that both failed and completed gives 2 and is caught.
    int Ends() const { return existing + completed + failed; }
};

// Starts a fetch and returns; callbacks that come later need frames, so callers normally follow
// with Ended. The short default time-out keeps the stall cases quick.
void Fetch(Outcome& o, const std::string& songName = "bravo", const std::string& localName = "bravo.mp3",
           int timeout = 1) {
    DownloadDataHelper::Get()->FetchSong(
        songName, localName, [&o](int p) { o.percents.push_back(p); }, [&o] { ++o.existing; },
        [&o](std::string m) {
            ++o.failed;
            o.message = std::move(m);
        },
        [&o] { ++o.completed; }, timeout);
}

// Each test gets a fresh harness, content folder and server, so files, faults and request counts
// never carry over from one test to the next.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testkit::HarnessOptions options;
        options.resourceDir = RAVLUNE_SONGS_FIXTURES "/resources";
        options.audio = false;
        harness_ = std::make_unique<engine::testkit::Harness>(options);
        audio_ = SongAudio();
        // Gives five notes, at 0.5, 1.0, 1.5, 2.0 and 2.5 s, all inside the 3 s audio.
        chart_ = ChartUpTo(2.5);
        content_.Put("bravo.mp3", audio_);
        content_.Put("bravo.bin", chart_);
        server_ = std::make_unique<contentserver::ContentServer>(content_.Root());
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
        // Has to follow Start, since the address includes the port the server ended up on.
        download::SetContentBaseUrlForThisRun(server_->BaseUrl());
    }
    void TearDown() override {
        // The base URL is not owned by the fixture and would otherwise go on pointing at a stopped
        // server.
        download::SetContentBaseUrlForThisRun("");
        server_->Stop();
        harness_.reset();
    }
    fs::path Data(const std::string& name) const { return fs::path(harness_->DataDir()) / name; }
    // Returns at the first ending, so it cannot show by itself that no second one follows. False
    // means the limit ran out with no callback.
    bool Ended(Outcome& o, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return StepUntil(
            *harness_, [&o] { return o.Ends() > 0; }, limit);
    }
    // No file the cache rule could take for a song: neither a final name nor a leftover part.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(harness_->DataDir()))
            if (e.path().filename().string().starts_with("bravo"))
                out.push_back(e.path().filename().string());
        return out;
    }
    // Leftovers has finished listing before the first removal, so the folder does not change under
    // a live directory iterator.
    void ForgetSong() const {
        for (const auto& name : Leftovers()) fs::remove(fs::path(harness_->DataDir()) / name);
    }

    // Members are destroyed in reverse order, so the server goes before the content folder it
    // serves from.
    std::unique_ptr<engine::testkit::Harness> harness_;
    ContentFolder content_;
    std::unique_ptr<contentserver::ContentServer> server_;
    std::string audio_, chart_;
};

TEST_F(Download, EachServerFaultEndsOnceWithTheRightFilesLeft) {
    using Faults = std::vector<std::pair<std::string, Fault>>;
    struct Case {
        const char* what;
        Faults faults;
        bool completes;
        bool audioKept;  // after a failure
    };
    const Case cases[] = {
        {"a plain transfer", {}, true, false},
        {"the primary answers 404: the mirror serves",
         {{"/Quenby/bravo.mp3", {FaultKind::NotFound}}, {"/Quenby/bravo.bin", {FaultKind::NotFound}}},
         true,
         false},
        {"every address answers 500", {{"*", {FaultKind::ServerError}}}, false, false},
        {"a stall after the first bytes", {{"*", {FaultKind::Stall, 4000}}}, false, false},
        {"a slow drip that never stalls", {{"*", {FaultKind::Drip, 0, 25000}}}, true, false},
        {"the connection drops after the headers", {{"*", {FaultKind::Drop, 0}}}, false, false},
        {"a body shorter than its Content-Length", {{"*", {FaultKind::Drop, 12000}}}, false, false},
        {"the chart fails after the audio",
         {{"/Quenby/bravo.bin", {FaultKind::ServerError}}, {"/Ravlune/bravo.bin", {FaultKind::ServerError}}},
         false,
         true},
    };
    // The cases share one server and data folder. Without the clean-up, audio and chart from a
    // completed case would count as cached, and the next case would never reach its fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetSong();
        server_->ClearFaults();
        for (const auto& [path, fault] : c.faults) server_->SetFault(path, fault);
        Outcome o;
        Fetch(o);
        ASSERT_TRUE(Ended(o));
        // The condition never holds, so this runs frames for the full 200 ms and gives a wrong
        // second callback time to arrive before the count is checked.
        StepUntil(
            *harness_, [] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(o.Ends(), 1) << "exactly one outcome";
        EXPECT_EQ(DownloadDataHelper::Get()->TransfersInProgress(), 0u);
        for (int p : o.percents) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 100);
        }
        if (c.completes) {
            EXPECT_EQ(o.completed, 1) << o.message;
            EXPECT_EQ(ReadAll(Data("bravo.mp3")), audio_);
            EXPECT_EQ(ReadAll(Data("bravo.bin")), chart_);
            ASSERT_FALSE(o.percents.empty());
            EXPECT_EQ(o.percents.back(), 100);
            EXPECT_TRUE(SongFilesPresent("bravo.mp3"));
            EXPECT_EQ(Leftovers().size(), 2u) << "no part file stays behind";
        } else {
            EXPECT_EQ(o.failed, 1);
            EXPECT_EQ(o.message, kTransferError);
            // Holds even where the audio is kept, because a song counts as present only together
            // with its chart.
            EXPECT_FALSE(SongFilesPresent("bravo.mp3"));
            EXPECT_FALSE(fs::exists(Data("bravo.bin")));
            EXPECT_FALSE(fs::exists(Data("bravo.mp3.part")));
            EXPECT_FALSE(fs::exists(Data("bravo.bin.part")));
            // Audio and chart are fetched one after the other, so a chart failure comes when the
            // audio is already complete under its final name.
            if (c.audioKept)
                EXPECT_EQ(ReadAll(Data("bravo.mp3")), audio_) << "a whole audio file is kept";
            else
                EXPECT_FALSE(fs::exists(Data("bravo.mp3")));
        }
    }
}

TEST_F(Download, ThePrimaryIsProbedWithALightRequestAndTheMirrorOnlyWhenItFails) {
    Outcome o;
    Fetch(o);
    ASSERT_TRUE(Ended(o));
    ASSERT_EQ(o.completed, 1);
    EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3"), 2) << "one probe, one download";
    EXPECT_EQ(server_->RequestCount("/Ravlune/bravo.mp3"), 0);

    ForgetSong();
    // Only the audio path fails here; the chart is still served by the primary.
    server_->SetFault("/Quenby/bravo.mp3", {FaultKind::NotFound});
    Outcome mirrored;
    Fetch(mirrored);
    ASSERT_TRUE(Ended(mirrored));
    ASSERT_EQ(mirrored.completed, 1);
    // The count runs on from the first fetch: 2 requests there plus 1 probe here makes 3.
    EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3"), 3) << "only the probe went to the failing primary";
    EXPECT_EQ(server_->RequestCount("/Ravlune/bravo.mp3"), 1);

    struct Case {
        bool primaryFails;
        std::string expected;
    };
    const std::string base = server_->BaseUrl();
    for (const Case& c : {Case{false, base + "Quenby/bravo.bin"}, Case{true, base + "Ravlune/bravo.bin"}}) {
        // A default Fault stands for normal service, so the first pass expects the primary address
        // and the second the mirror.
        server_->SetFault("/Quenby/bravo.bin", c.primaryFails ? Fault{FaultKind::ServerError} : Fault{});
        EXPECT_EQ(SongStorage::GetLevel("bravo"), c.expected);
    }
    download::SetContentBaseUrlForThisRun("");
    EXPECT_EQ(SongStorage::GetSong("bravo"), "") << "no address without a content server";
}

TEST_F(Download, AConnectionThatNeverAnswersTimesOut) {
    SilentServer silent;
    // Primary and mirror share this base URL, so neither of them answers.
    download::SetContentBaseUrlForThisRun(silent.BaseUrl());
    Outcome o;
    Fetch(o);
    ASSERT_TRUE(Ended(o)) << "a transfer that receives nothing at all still ends";
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.message, kTransferError);
    // Progress is reported only once bytes arrive, and none do.
    EXPECT_TRUE(o.percents.empty());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Download, PausingTheApplicationCancelsATransferAndLeavesNoFile) {
    server_->SetFault("*", {FaultKind::Drip, 0, 4000});
    Outcome o;
    // The longer time-out keeps inactivity from ending the transfer before the pause does.
    Fetch(o, "bravo", "bravo.mp3", 10);
    // Waiting for the first percentage proves the transfer is under way, and makes the later
    // percents.back() valid.
    ASSERT_TRUE(StepUntil(*harness_, [&o] { return !o.percents.empty(); }));
    EXPECT_EQ(DownloadDataHelper::Get()->TransfersInProgress(), 1u);
    engine::InputEvent pause;
    pause.kind = engine::InputEvent::Kind::Pause;
    // The event takes effect while Ended steps frames. The cancelled transfer then reports through
    // the failure callback, with the same message as a network error.
    engine::Engine::PushEvent(pause);
    ASSERT_TRUE(Ended(o));
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(o.message, kTransferError);
    EXPECT_EQ(o.percents.back() < 100, true) << "it was stopped part-way";
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(DownloadDataHelper::Get()->TransfersInProgress(), 0u);
}

TEST_F(Download, AudioAboveTheCacheFloorWithItsChartIsNotFetchedAgain) {
    struct Case {
        std::size_t audioBytes;
        bool chartPresent;
        bool fetched;
    };
    // The floor is exclusive: 10240 bytes is fetched again, 10241 is accepted. The third case is
    // well above it at 40000 but lacks the chart, so it is fetched too.
    for (const Case& c : {Case{10240, true, true}, Case{10241, true, false}, Case{40000, false, true}}) {
        SCOPED_TRACE(std::to_string(c.audioBytes) +
                     (c.chartPresent ? " with its chart" : " without a chart"));
        // The chart written for the second case would otherwise still be there for the third,
        // which needs it absent.
        ForgetSong();
        WriteAll(Data("bravo.mp3"), std::string(c.audioBytes, 'a'));
        // Four bytes are enough, as the cache rule accepts this chart without it being a complete
        // one.
        if (c.chartPresent) WriteAll(Data("bravo.bin"), "MThd");
        const int before = server_->RequestCount("/Quenby/bravo.mp3");
        Outcome o;
        Fetch(o);
        ASSERT_TRUE(Ended(o));
        if (c.fetched) {
            EXPECT_EQ(o.completed, 1);
            EXPECT_EQ(ReadAll(Data("bravo.mp3")), audio_) << "the short file is replaced";
            EXPECT_EQ(ReadAll(Data("bravo.bin")), chart_);
        } else {
            EXPECT_EQ(o.existing, 1);
            EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3"), before) << "no network access";
        }
    }
}

TEST_F(Download, ASongAmongTheResourcesNeedsNoNetwork) {
    Outcome o;
    Fetch(o, "alpha", "alpha.mp3");
    // Checked without stepping a frame, so the callback must run inside FetchSong itself.
    EXPECT_EQ(o.existing, 1) << "reported at once";
    EXPECT_EQ(server_->RequestCount("/Quenby/alpha.mp3"), 0);
}

TEST_F(Download, TransfersThatCannotStartSayTheyCouldNot) {
    struct Case {
        const char* what;
        std::string base, songName, localName;
    };
    const std::string good = server_->BaseUrl();
    const Case cases[] = {
        {"no content address", "", "bravo", "bravo.mp3"},
        {"a server name leaving its folder", good, "../bravo", "bravo.mp3"},
        {"a local name leaving the data folder", good, "bravo", "../bravo.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        download::SetContentBaseUrlForThisRun(c.base);
        Outcome o;
        Fetch(o, c.songName, c.localName);
        ASSERT_TRUE(Ended(o, std::chrono::seconds(5)));
        EXPECT_EQ(o.failed, 1);
        EXPECT_EQ(o.message, kCouldNotStart);
    }
    // Both paths are counted because "../bravo" under Quenby/ would resolve to /bravo.mp3 at the
    // server's root.
    EXPECT_EQ(server_->RequestCount("/Quenby/bravo.mp3") + server_->RequestCount("/bravo.mp3"), 0);
    // Looks one level above the data folder, where the local name "../bravo.mp3" would have
    // landed.
    EXPECT_FALSE(fs::exists(fs::path(harness_->DataDir()).parent_path() / "bravo.mp3"));
}

}  // namespace
