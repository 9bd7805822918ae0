// Files the game reads from the data folder or from a path the player picked: only a regular file
// of a sensible size is read, whatever else sits at the name, and nothing hangs on a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "chart/NoteGeneration.h"
#include "engine/testing/Harness.h"
#include "songs/AudioFileRequest.h"
#include "songs/SongCache.h"

namespace fs = std::filesystem;

namespace {

// Builds a fresh harness for each test and keeps its data folder in dir_ with a trailing slash, so
// the helpers below form a path by plain concatenation. They put a sparse file, a folder, a FIFO
// or a fixture copy at a given name.
class SongFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::testkit::HarnessOptions o;
        o.resourceDir = std::string(RAVLUNE_TEST_FIXTURES) + "/resources";
        harness_ = std::make_unique<engine::testkit::Harness>(o);
        dir_ = harness_->DataDir() + "/";
    }
    // The empty file has to be created first, because resize_file changes the size of an existing
    // file and throws when there is none. The bytes read back as zeros, so such a file stands for
    // a size and a type, not for real audio or chart data.
    void Sparse(const std::string& name, std::uint64_t size) const {
        std::ofstream(dir_ + name, std::ios::binary).close();
        fs::resize_file(dir_ + name, size);  // no disk is used for a sparse file's bytes
    }
    void Folder(const std::string& name) const { fs::create_directories(dir_ + name); }
    // A failed mkfifo ends only this helper, since ASSERT returns from the function it is in. The
    // test that called it runs on with the failure recorded.
    void Fifo(const std::string& name) const { ASSERT_EQ(::mkfifo((dir_ + name).c_str(), 0644), 0); }
    void Copy(const std::string& fixture, const std::string& name) const {
        fs::copy_file(std::string(RAVLUNE_TEST_FIXTURES) + "/" + fixture, dir_ + name);
    }

    std::unique_ptr<engine::testkit::Harness> harness_;
    std::string dir_;
};

}  // namespace

// Only good.mp3 is a real clip; the other names each have a reason to be refused, and the error
// text must name both the path and that reason.
TEST_F(SongFiles, AudioIsLoadedOnlyFromASongSizedRegularFile) {
    Copy("cache/bravo.mp3", "good.mp3");
    Folder("folder.mp3");
    Fifo("pipe.mp3");
    Fifo("pipe.wav");
    // One byte over the limit is the smallest size that has to be refused.
    Sparse("huge.mp3", AudioFileRequest::kMaxFileBytes + 1);
    const struct {
        std::string path;
        std::string error;  // empty: a clip
    } cases[] = {
        {dir_ + "good.mp3", ""},
        {dir_ + "absent.mp3", "No such file: " + dir_ + "absent.mp3"},
        {dir_ + "folder.mp3", "The file could not be read: " + dir_ + "folder.mp3: not a regular file"},
        {dir_ + "pipe.mp3", "The file could not be read: " + dir_ + "pipe.mp3: not a regular file"},
        {dir_ + "pipe.wav", "The file could not be read: " + dir_ + "pipe.wav: not a regular file"},
        {"/dev/zero", "The file could not be read: /dev/zero: not a regular file"},
        {dir_ + "huge.mp3", "The file is too large to be a song: " + dir_ + "huge.mp3: too large: " +
                                std::to_string(AudioFileRequest::kMaxFileBytes + 1) +
                                " bytes, the limit is " + std::to_string(AudioFileRequest::kMaxFileBytes)},
    };
    for (const auto& c : cases) {
        auto request = AudioFileRequest::Start("file://" + c.path, "clip");
        // The request finishes in the background, so it is polled every 2 ms. Each case gets its
        // own 20 s, which turns a hang into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!request->IsDone()) {
            // blocked on a FIFO: give it a writer so the worker can end, then fail
            for (const char* fifo : {"pipe.mp3", "pipe.wav"}) {
                // A non-blocking open for writing succeeds only while someone has the FIFO open
                // for reading; otherwise it returns -1 and the FIFO is skipped. Closing it again
                // gives the waiting reader an end of file.
                const int fd = ::open((dir_ + fifo).c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
            ADD_FAILURE() << c.path << ": the request never finished";
            continue;
        }
        EXPECT_EQ(request->Error(), c.error) << c.path;
        // A clip and an error exclude each other: a clip must exist exactly when the expected
        // error is empty.
        EXPECT_EQ(request->Clip() != nullptr, c.error.empty()) << c.path;
    }
}

// The ok pair holds nothing but zero bytes and still has to count, so the check rests on file type
// and size and not on decoding. Each of the other pairs spoils one half and leaves the other
// acceptable, so a false result can be traced to that half.
TEST_F(SongFiles, OnlyFilesTheLoadersAcceptCountAsCached) {
    using Lumetra::ContentReader::kMaxChartFileBytes;
    // audio + chart pairs; a song counts as cached only when both would load
    Sparse("ok.mp3", 50000);
    Sparse("ok.bin", 100);
    // Here the folder takes the audio name, while the chart beside it is an ordinary 100-byte
    // file.
    Folder("dirchart.mp3");
    Sparse("dirchart.bin", 100);
    Sparse("fifochart.mp3", 50000);
    Fifo("fifochart.bin");
    Sparse("hugechart.mp3", 50000);
    Sparse("hugechart.bin", kMaxChartFileBytes + 1);
    Sparse("hugeaudio.mp3", AudioFileRequest::kMaxFileBytes + 1);
    Sparse("hugeaudio.bin", 100);
    Fifo("fifoaudio.mp3");
    Sparse("fifoaudio.bin", 100);
    const struct {
        const char* song;
        bool cached;
    } cases[] = {
        {"ok.mp3", true},         {"dirchart.mp3", false},  {"fifochart.mp3", false},
        {"hugechart.mp3", false}, {"hugeaudio.mp3", false}, {"fifoaudio.mp3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SongFilesPresent(c.song), c.cached) << c.song;
}
