#pragma once
// Set-up of the own-song screen tests: the shipped game at its menu, a music folder made on disk
// as the browser's storage root, and the browser and analysis screens as a player sees them.
#include <filesystem>
#include <fstream>
#include <string>

#include "MenuTestSupport.h"
#include "engine/core/Settings.h"
#include "level/ContentReader.h"
#include "screens/analyze/AnalyzeUI.h"
#include "screens/browser/BrowserItemLinker.h"
#include "screens/browser/BrowserUI.h"

namespace own_song_test {

namespace fs = std::filesystem;
using menu_test::Game;

inline std::string Fixture(const std::string& name) {
    return std::string(RAVLUNE_TEST_FIXTURES) + "/ownsongs/" + name;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A music folder of the player's: `root` with a trailing separator, as the platform gives it.
struct MusicFolder {
    std::string root = engine::testkit::MakeTempDir("ravlune-music") + "/";
    std::string Add(const std::string& below, const std::string& fixture = "counting.mp3") const {
        fs::path p = root + below;
        fs::create_directories(p.parent_path());
        fs::copy_file(Fixture(fixture), p, fs::copy_options::overwrite_existing);
        return p.string();
    }
    void Folder(const std::string& below) const { fs::create_directories(root + below); }
    ~MusicFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

inline BrowserUI* Browser() { return BrowserUI::Instance(); }
inline AnalyzeUI* Analysis() { return engine::World::FindObjectOfType<AnalyzeUI>(); }

inline bool Loaded(const char* scene) { return engine::SceneManager::GetSceneByName(scene).isLoaded(); }

// The entries of the browser's list as (kind, shown text), once they have started.
inline std::vector<std::pair<BrowserItemLinker::ItemType, std::string>> Shown() {
    std::vector<std::pair<BrowserItemLinker::ItemType, std::string>> out;
    if (!Browser()) return out;
    for (engine::GameObject* e : Browser()->Entries())
        if (auto* item = e->GetComponent<BrowserItemLinker>(); item && e->activeSelf())
            out.emplace_back(item->EntryType, item->fileName ? item->fileName->text : item->FileName);
    return out;
}

inline BrowserItemLinker* Entry(const std::string& shownText) {
    if (!Browser()) return nullptr;
    for (engine::GameObject* e : Browser()->Entries())
        if (auto* item = e->GetComponent<BrowserItemLinker>(); item && item->FileName == shownText)
            return item;
    return nullptr;
}

// The menu's own-songs entry tapped; the browser open on the storage root.
inline void OpenBrowser(Game& g, const MusicFolder& music) {
    engine::Settings::SetString(BrowserUI::kStorageRootSetting, music.root);
    std::vector<engine::GameObject*> entries = Game::Entries();
    ASSERT_FALSE(entries.empty());
    Game::Tap(entries.front());
    ASSERT_TRUE(g.h.StepUntil([] { return Browser() != nullptr; }, 120)) << "the browser opens";
    g.h.Step(3);  // its entries start
}

inline void TapEntry(Game& g, const std::string& shownText) {
    BrowserItemLinker* item = Entry(shownText);
    ASSERT_NE(item, nullptr) << shownText;
    Game::Tap(item->gameObject());
    g.h.Step(3);
}

}  // namespace own_song_test
