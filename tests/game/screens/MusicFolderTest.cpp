// What the music browser lists and finds, on a real folder tree made here: folders named Trash and
// everything under Android never appear, only lower-case ".mp3" files count, a symbolic-link loop
// and an unreadable folder neither trap nor stop the search, and nothing above the root is shown.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "screens/browser/MusicFolder.h"

namespace fs = std::filesystem;
using namespace Ravlune::Browser;

namespace {

// Takes a copy, so the caller's list keeps its order. A directory gives its entries in no fixed
// order, so lists of several paths are sorted on both sides before they are compared.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Makes the missing parent folders too, so a test can name a deep path directly.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "ID3";
}

// root/
//   Albums/Night Drive/drive.mp3, Albums/Night Drive/cover.jpg, Albums/loud.MP3
//   Trash/gone.mp3, .local/share/Trash/files/old.mp3
//   Android/data/app/cache.mp3, Phone/Android/media/ring.mp3
//   Podcasts/episode.mp3.part, Podcasts/episode.mp3
//   Folder.mp3/inside.mp3 (a folder named like a file)
//   song.mp3, SONG.MP3, readme.txt
//   Albums/Night Drive/back -> root (a loop), linked.mp3 -> song.mp3
struct Tree {
    // Initialised before the constructor body runs, which is why Path() can already be used there.
    // It has no trailing separator; tests add one where they want that form.
    std::string root = engine::testkit::MakeTempDir("ravlune-music");
    Tree() {
        for (const char* f :
             {"Albums/Night Drive/drive.mp3", "Albums/Night Drive/cover.jpg", "Albums/loud.MP3",
              "Trash/gone.mp3", ".local/share/Trash/files/old.mp3", "Android/data/app/cache.mp3",
              "Phone/Android/media/ring.mp3", "Podcasts/episode.mp3.part", "Podcasts/episode.mp3",
              "Folder.mp3/inside.mp3", "song.mp3", "SONG.MP3", "readme.txt"})
            Touch(Path(f));
        // The first argument is the target and the second the link, so opening "back" leads to the
        // root again.
        fs::create_directory_symlink(root, Path("Albums/Night Drive/back"));
        fs::create_symlink(Path("song.mp3"), Path("linked.mp3"));
    }
    // Errors go into `ec` because an exception leaving a destructor would end the whole test
    // program.
    ~Tree() {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::string Path(const std::string& below) const { return root + "/" + below; }
};

}  // namespace

TEST(MusicFolder, AFolderShowsItsFoldersAndLowerCaseMp3FilesButNoTrashOrAndroid) {
    Tree t;
    // The root is given here with a trailing separator and the folder without one. The expected
    // paths hold a single separator, so the two forms must not leak into the results.
    FolderListing top = ListFolder(t.root, t.root + "/");
    EXPECT_TRUE(top.readable);
    EXPECT_EQ(Sorted(top.folders), Sorted({t.Path(".local"), t.Path("Albums"), t.Path("Folder.mp3"),
                                           t.Path("Phone"), t.Path("Podcasts")}))
        << "no Trash, no Android; a folder named like an MP3 is a folder";
    EXPECT_EQ(Sorted(top.files), Sorted({t.Path("linked.mp3"), t.Path("song.mp3")}))
        << "SONG.MP3 and readme.txt are not listed; a link to an MP3 is";

    EXPECT_TRUE(ListFolder(t.Path("Phone"), t.root).folders.empty()) << "Phone/Android is hidden";
    FolderListing album = ListFolder(t.Path("Albums/Night Drive"), t.root);
    EXPECT_EQ(album.files, std::vector<std::string>{t.Path("Albums/Night Drive/drive.mp3")});
    EXPECT_EQ(album.folders, std::vector<std::string>{t.Path("Albums/Night Drive/back")})
        << "one level only: a looping link is just a folder to open";
}

// The inside cases include a path with ".." that still ends below the root. The outside ones
// include root + "-other/x", which begins with the same characters but is a sibling folder, so
// comparing plain text prefixes would be wrong.
TEST(MusicFolder, NothingOutsideTheRootIsListedAndGoingUpStopsAtIt) {
    Tree t;
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {t.root, true},
        {t.root + "/", true},
        {t.Path("Albums/Night Drive"), true},
        {t.Path("Albums/../Podcasts"), true},
        {t.Path("../"), false},
        {t.Path("Albums/../../etc"), false},
        {t.root + "-other/x", false},
        {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsInsideRoot(c.path, t.root + "/"), c.inside);
        if (!c.inside) {
            FolderListing outside = ListFolder(c.path, t.root);
            EXPECT_FALSE(outside.readable);
            EXPECT_TRUE(outside.folders.empty() && outside.files.empty());
        }
    }
    EXPECT_EQ(ParentFolder(t.Path("Albums/Night Drive"), t.root + "/"), t.Path("Albums"));
    // The parent comes back without the trailing separator even though the root was passed with
    // one.
    EXPECT_EQ(ParentFolder(t.Path("Albums"), t.root + "/"), t.root);
    EXPECT_EQ(ParentFolder(t.root, t.root + "/"), t.root) << "never above the root";
}

TEST(MusicFolder, TheSearchFindsEveryMp3OnceThroughALinkLoopButNoneUnderTrashOrAndroid) {
    Tree t;
    // Five paths are expected. song.mp3 and linked.mp3 both count although one links to the other,
    // and nothing appears a second time under the "back" link.
    EXPECT_EQ(Sorted(FindMp3Files(t.root + "/")),
              Sorted({t.Path("Albums/Night Drive/drive.mp3"), t.Path("Podcasts/episode.mp3"),
                      t.Path("Folder.mp3/inside.mp3"), t.Path("song.mp3"), t.Path("linked.mp3")}));
    // The callback says no the first time and yes from the second on. A full search finds five
    // files, so at most three shows that it stopped early, without fixing how often it asks.
    int asked = 0;
    EXPECT_TRUE(FindMp3Files(t.root, [&] { return ++asked > 1; }).size() <= 3u) << "a cancelled search stops";
}

TEST(MusicFolder, AStorageRootThatContainsAndroidItselfStillShowsItsSongs) {
    Tree t;
    // This root itself lies below a folder named Android. The hidden names must be judged only on
    // the part below the root, or nothing would be listed; the Trash folder added inside it stays
    // hidden.
    const std::string root = t.Path("Phone/Android/media");
    Touch(root + "/Trash/x.mp3");
    EXPECT_EQ(ListFolder(root, root).files, std::vector<std::string>{root + "/ring.mp3"});
    EXPECT_EQ(FindMp3Files(root), std::vector<std::string>{root + "/ring.mp3"});
}

// Run as root, nothing is unreadable: the search runs in a child that gives up root's rights.
TEST(MusicFolder, AnUnreadableFolderIsSkippedAndTheRestIsStillFound) {
    Tree t;
    Touch(t.Path("Locked/secret.mp3"));
    Touch(t.Path("Locked/deeper/more.mp3"));
    // Opens the tree to other users, since the child may run as one. Links are left out because
    // fs::permissions would change their targets, and the iterator does not walk into linked
    // folders, so the loop is harmless here.
    for (const auto& entry : fs::recursive_directory_iterator(t.root))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    // The iterator visits only what lies below the root, so the root needs its own call.
    fs::permissions(t.root, fs::perms(0755));
    // Another user reaches the tree only if every folder above it grants others the right to pass
    // through; otherwise the child would find nothing for the wrong reason.
    for (fs::path p = fs::path(t.root).parent_path(); p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        if ((fs::status(p, ec).permissions() & fs::perms::others_exec) == fs::perms::none)
            GTEST_SKIP() << p << " cannot be entered by another user here";
    }
    // Must come after the loop above, which would set this folder back to 0755 and has to enter it
    // to reach its contents.
    fs::permissions(t.Path("Locked"), fs::perms::none);

    // 1 and 2 are bits that can be combined, so 3 means both checks failed. 90 and 91 are whole
    // codes for a child that could not run the checks.
    enum : int { kRightsNotDropped = 90, kStillReadable = 91, kWrongFiles = 1, kListedLocked = 2 };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit on every path. Returning would run ~Tree, deleting the
    // folder the parent still uses, and then carry on with the remaining tests a second time.
    if (child == 0) {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            // The order matters: the groups go first and the user last, because without root's
            // user ID the process may no longer change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                ::setresuid(nobody, nobody, nobody) != 0)
                ::_exit(kRightsNotDropped);
        }
        // Confirms that the lock really holds for this process; if it did not, the checks below
        // would prove nothing.
        if (::access(t.Path("Locked").c_str(), R_OK) == 0) ::_exit(kStillReadable);
        int failed = 0;
        std::vector<std::string> found = Sorted(FindMp3Files(t.root));
        if (found != Sorted({t.Path("Albums/Night Drive/drive.mp3"), t.Path("Podcasts/episode.mp3"),
                             t.Path("Folder.mp3/inside.mp3"), t.Path("song.mp3"), t.Path("linked.mp3")}))
            failed |= kWrongFiles;
        FolderListing locked = ListFolder(t.Path("Locked"), t.root);
        if (locked.readable || !locked.files.empty()) failed |= kListedLocked;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that crashed or was killed has no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (code == kRightsNotDropped) GTEST_SKIP() << "this machine does not let a test drop root's rights";
    // This and the skip before it must come ahead of the bit checks: 91 has both the 1 and the 2
    // bit set and 90 has the 2 bit, so either would be taken for failed checks.
    ASSERT_NE(code, kStillReadable) << "a folder of mode 000 is still readable here";
    EXPECT_FALSE(code & kWrongFiles) << "the search finds every other MP3 and ends";
    EXPECT_FALSE(code & kListedLocked) << "the locked folder shows nothing and says it cannot be read";
}
