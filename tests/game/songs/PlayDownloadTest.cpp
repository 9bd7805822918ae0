// The game binary as a player (or CI) starts it: the built-in player plays a downloadable song
// into an empty data folder, fetching it from the content server on 127.0.0.1 (and draws the
// results it ends on when a screenshot is asked for); from the mirror
// when the primary answers 404; a stalled server ends the run with a message and no file; and a
// kill in the middle of a download leaves nothing a later start would take as cached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <optional>

#include "ContentServer.h"
#include "DownloadTestSupport.h"

extern char** environ;

using namespace download_test;
using contentserver::Fault;
using contentserver::FaultKind;

namespace {

constexpr const char* kSong = "sg04-neonharbor";

struct GameRun {
    pid_t pid = -1;
    fs::path output;
};

GameRun StartGame(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<std::string> all = {RAVLUNE_GAME_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    GameRun run;
    run.output = output;
    if (posix_spawn(&run.pid, argv[0], &files, nullptr, argv.data(), environ) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return run;
}

// The exit code, or -1 when the game had not ended within `limit` (it is then killed).
int Wait(const GameRun& run, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(run.pid, SIGKILL);
            ::waitpid(run.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class PlayDownload : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = engine::testkit::MakeTempDir("ravlune-play-download");
        data_ = work_ / "data";
        server_ = std::make_unique<contentserver::ContentServer>(RAVLUNE_CONTENT_DIR);
        std::string error;
        ASSERT_TRUE(server_->Start(0, error)) << error;
    }
    void TearDown() override {
        server_->Stop();
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
    // Without a seed the random numbers differ from run to run, and so does the level; the revive
    // a player can take for an ad keeps one unlucky death from ending the song early.
    GameRun Play(const std::string& name, std::optional<int> seed = std::nullopt,
                 const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {
            "--headless", "--autoplay",   "--song",        kSong,
            "--revive",   "ad",           "--content-url", server_->BaseUrl(),
            "--data-dir", data_.string(), "--result",      (work_ / (name + ".json")).string()};
        if (seed) args.insert(args.end(), {"--seed", std::to_string(*seed)});
        args.insert(args.end(), more.begin(), more.end());
        return StartGame(args, work_ / (name + ".out"));
    }
    std::string RunHash(const std::string& name) const {
        const std::string result = ReadAll(work_ / (name + ".json"));
        const std::string key = "\"runHash\": \"";
        const auto at = result.find(key);
        return at == std::string::npos ? "" : result.substr(at + key.size(), 16);
    }
    std::vector<std::string> SongFiles() const {
        std::vector<std::string> out;
        if (!fs::exists(data_)) return out;
        for (const auto& e : fs::directory_iterator(data_))
            if (e.path().filename().string().starts_with("neonharbor"))
                out.push_back(e.path().filename().string());
        return out;
    }
    std::string Served(const std::string& name) const {
        return ReadAll(fs::path(RAVLUNE_CONTENT_DIR) / "Quenby" / name);
    }

    fs::path work_, data_;
    std::unique_ptr<contentserver::ContentServer> server_;
};

TEST_F(PlayDownload, AnEmptyDataFolderGetsTheSongOverHttpAndPlaysItToTheEnd) {
    struct Case {
        const char* what;
        bool primaryMissing;
    };
    for (const Case& c : {Case{"from the primary", false}, Case{"from the mirror", true}}) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(data_, ec);
        server_->ClearFaults();
        if (c.primaryMissing) {
            server_->SetFault("/Quenby/neonharbor.mp3", {FaultKind::NotFound});
            server_->SetFault("/Quenby/neonharbor.bin", {FaultKind::NotFound});
        }
        const int mirrorBefore = server_->RequestCount("/Ravlune/neonharbor.mp3");
        // The picture asked for is the results screen as the run ends.
        const fs::path shot = work_ / (std::string(c.what) + ".png");
        GameRun run =
            Play(c.primaryMissing ? "mirror" : "primary", std::nullopt, {"--screenshot", shot.string()});
        ASSERT_EQ(Wait(run), 0) << ReadAll(run.output);
        EXPECT_EQ(ReadAll(shot).substr(0, 8), "\x89PNG\r\n\x1a\n") << ReadAll(run.output);
        const std::string result =
            ReadAll(work_ / (std::string(c.primaryMissing ? "mirror" : "primary") + ".json"));
        EXPECT_NE(result.find("\"song\": \"sg04-neonharbor\""), std::string::npos) << result;
        EXPECT_EQ(result.find("\"error\""), std::string::npos) << result;
        EXPECT_NE(result.find("\"progress\": 99"), std::string::npos) << "played to the end: " << result;
        EXPECT_EQ(ReadAll(data_ / "neonharbor.mp3"), Served("neonharbor.mp3"));
        EXPECT_EQ(ReadAll(data_ / "neonharbor.bin"), Served("neonharbor.bin"));
        EXPECT_EQ(server_->RequestCount("/Ravlune/neonharbor.mp3") - mirrorBefore, c.primaryMissing ? 1 : 0);
    }
}

TEST_F(PlayDownload, ASeededRunIsTheSameWhetherTheSongWasDownloadedFirstOrAlreadyCached) {
    // A slow transfer, so that the download takes many frames before the run.
    server_->SetFault("*", {FaultKind::Drip, 0, 1500000});
    GameRun downloaded = Play("downloaded", 7);
    ASSERT_EQ(Wait(downloaded), 0) << ReadAll(downloaded.output);
    ASSERT_EQ(SongFiles().size(), 2u);
    const int fetches = server_->RequestCount("/Quenby/neonharbor.mp3");
    // The same player as before the first run: only the song's files stay (a finished run counts
    // towards the progression, which makes the level easier or harder).
    for (const auto& e : fs::directory_iterator(data_))
        if (!e.path().filename().string().starts_with("neonharbor")) fs::remove_all(e.path());
    GameRun cached = Play("cached", 7);
    ASSERT_EQ(Wait(cached), 0) << ReadAll(cached.output);
    EXPECT_EQ(server_->RequestCount("/Quenby/neonharbor.mp3"), fetches) << "played from the cache";
    ASSERT_EQ(RunHash("downloaded").size(), 16u) << ReadAll(work_ / "downloaded.json");
    EXPECT_EQ(RunHash("downloaded"), RunHash("cached"));
}

TEST_F(PlayDownload, AStalledServerEndsTheRunWithAMessageAndNoFile) {
    fs::create_directories(data_);
    // A short inactivity time-out through the stored settings; the game's own default is 10 s.
    WriteAll(data_ / "settings.json", R"({"DownloadTimeoutSeconds": 1})");
    server_->SetFault("*", {FaultKind::Stall, 5000});
    GameRun run = Play("stall");
    const int code = Wait(run);
    const std::string out = ReadAll(run.output);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "it ended by itself";
    EXPECT_NE(out.find("An error occurred while downloading song data"), std::string::npos) << out;
    EXPECT_TRUE(SongFiles().empty()) << SongFiles().front();
}

TEST_F(PlayDownload, AKillInTheMiddleOfADownloadLeavesNothingALaterStartTakesAsCached) {
    server_->SetFault("*", {FaultKind::Drip, 0, 200000});
    GameRun run = Play("killed");
    const fs::path part = data_ / "neonharbor.mp3.part";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (!(fs::exists(part, ec) && fs::file_size(part, ec) > 20000) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(part)) << "the download was under way";
    ::kill(run.pid, SIGKILL);
    EXPECT_EQ(Wait(run), 128 + SIGKILL);
    EXPECT_FALSE(fs::exists(data_ / "neonharbor.mp3")) << "no file under the song's own name";

    server_->ClearFaults();
    const int before = server_->RequestCount("/Quenby/neonharbor.mp3");
    GameRun later = Play("later");
    ASSERT_EQ(Wait(later), 0) << ReadAll(later.output);
    EXPECT_GT(server_->RequestCount("/Quenby/neonharbor.mp3"), before) << "the later start fetched the song";
    EXPECT_EQ(ReadAll(data_ / "neonharbor.mp3"), Served("neonharbor.mp3"));
    EXPECT_FALSE(fs::exists(part)) << "the leftover part was replaced and renamed";
}

}  // namespace
