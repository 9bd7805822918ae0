/*
 * Gives the profile tests real files to work on and ways to look at the outcome. A scratch folder
 * lives as long as its object, and the byte helpers read and write in it directly, without the
 * save code under test. SampleStorage() builds one known record, and Dump() turns a record into
 * text lines, so that two records can be compared and a mismatch shows which member differs. The
 * log sink keeps messages in memory for tests to search.
 */
#include "ProfileTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the six X in place with a unique ending, so it needs a writable string, and
    // the real folder name is only known after the call.
    std::string pattern = (fs::temp_directory_path() / "ravlune-profile-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed clean-up from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// base_sink calls this with mutex_ already held, so locking here would deadlock. The payload is
// only a view into the message and has to be copied.
void LineSink::sink_it_(const spdlog::details::log_msg& msg) {
    lines_.emplace_back(msg.payload.data(), msg.payload.size());
}

std::vector<std::string> LineSink::Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

// Searches lines_ itself instead of calling Lines(), which would lock the same non-recursive mutex
// a second time.
bool LineSink::Contains(const std::string& needle) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

fs::path Fixture(const std::string& name) { return fs::path(RAVLUNE_TEST_FIXTURES) / name; }

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the file in place, with no temporary file or backup, which lets tests plant damaged
// content. A missing folder is not created and ends in the exception.
void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order; sorting lets tests compare with a written list.
    std::sort(names.begin(), names.end());
    return names;
}

ProfileStorage SampleStorage() {
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the letter a would become part of \x87.
    const std::string song =
        "/music/\xC3\x89t\xC3\xA9 \xE2\x80\x93 \xC3\x87"
        "a va.mp3";
    ProfileStorage p;
    p.ID = "local";
    p.IsFirstTime = false;
    p.AdvancedModeUnlocked = true;
    p.CurrentBGM = "sg03-tidalrush";
    p.Gem = 1250;
    p.UnlockedSongIDs = {"sg01-firstlight", "sg02-paperlanterns", "sg03-tidalrush", "sg04-neonharbor",
                         "sg05-copperhorizon"};
    p.FavoriteSongIDs = {"sg03-tidalrush"};
    p.Stars = {{"sg01-firstlight", 3}, {"sg02-paperlanterns", 1}, {song, 2}};
    p.HighScore = std::map<std::string, std::int32_t>{{"sg01-firstlight", 48210}, {"sg02-paperlanterns", -7}};
    // Relies on a new ProfileStorage already holding a shop state; the optional is not filled
    // here.
    p.ShopStorage->CurrentSkin = "sk02-neonring";
    p.ShopStorage->UnlockedSkinIDs = {"sk01-shiningdot", "tm01-midnightmountains", "sk02-neonring"};
    p.ShopStorage->CurrentTheme = "tm01-midnightmountains";
    p.LocalSongPaths = std::vector<std::string>{song};
    p.UserProgression = 0;
    return p;
}

static std::string List(const std::vector<std::string>& l) {
    std::string s = "[";
    for (std::size_t i = 0; i < l.size(); ++i) s += (i ? "," : "") + l[i];
    return s + "]";
}

// std::map runs in key order, so equal maps give equal text however they were filled, such as
// {a:1,b:2}.
static std::string Map(const std::map<std::string, std::int32_t>& m) {
    std::string s = "{";
    bool first = true;
    for (const auto& [k, v] : m) {
        s += (first ? "" : ",") + k + ":" + std::to_string(v);
        first = false;
    }
    return s + "}";
}

static std::string Bool(bool b) { return b ? "True" : "False"; }

// A missing optional prints as null, an empty one as {} or [], so a comparison of dumps tells the
// two apart.
std::vector<std::string> Dump(const ProfileStorage& p) {
    std::vector<std::string> lines{
        "ID=" + p.ID,
        "IsFirstTime=" + Bool(p.IsFirstTime),
        "AdvancedModeUnlocked=" + Bool(p.AdvancedModeUnlocked),
        "CurrentBGM=" + p.CurrentBGM,
        "Gem=" + std::to_string(p.Gem),
        "UnlockedSongIDs=" + List(p.UnlockedSongIDs),
        "FavoriteSongIDs=" + List(p.FavoriteSongIDs),
        "Stars=" + Map(p.Stars),
        "HighScore=" + (p.HighScore ? Map(*p.HighScore) : "null"),
        "ShopStorage=" + (p.ShopStorage ? "{" + p.ShopStorage->ID + ";" + p.ShopStorage->CurrentSkin + ";" +
                                              List(p.ShopStorage->UnlockedSkinIDs) + ";" +
                                              p.ShopStorage->CurrentTheme + "}"
                                        : std::string("null")),
        "LocalSongPaths=" + (p.LocalSongPaths ? List(*p.LocalSongPaths) : "null"),
        "UserProgression=" + std::to_string(p.UserProgression),
    };
    return lines;
}

}  // namespace testing_support
