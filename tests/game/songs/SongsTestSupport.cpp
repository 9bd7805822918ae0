/*
 * Prepares what the song catalogue tests need before and after the game starts. Resource copies
 * and save files go to disk first, because the game reads them on start-up; then the root scene is
 * loaded and its managers are fetched through global lookups. The lookups give pointers the tests
 * don't own. Tests that need song data must also step the harness until the catalogue is ready.
 */
#include "SongsTestSupport.h"

#include <gtest/gtest.h>

#include "core/GameContext.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace songs_test {

// The copied database is deleted in both cases, so nullopt really leaves the folder without one
// instead of with the fixture's.
ResourceCopy::ResourceCopy(std::optional<std::string> database) {
    dir_ = engine::testkit::MakeTempDir("ravlune-songs-res");
    std::filesystem::copy(Fixtures() + "/resources", dir_, std::filesystem::copy_options::recursive);
    std::filesystem::path db = std::filesystem::path(dir_) / "GameDatabase/SongCSVDatabase.csv";
    std::filesystem::remove(db);
    if (database) engine::WriteFileAtomically(db.string(), *database, nullptr, false);
}

ResourceCopy::~ResourceCopy() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

engine::testkit::HarnessOptions Options(const std::string& resourceDir) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = resourceDir;
    return o;
}

// Defaults are set before the edit, so a test states only the values that differ.
void WriteProfile(const std::string& dataDir, const std::function<void(::Profile&)>& edit) {
    ProfileContext context;
    context.dataFolder = dataDir;
    ::Profile profile(context);
    profile.SetDefault();
    profile.DefaultShopStorage();
    edit(profile);
    profile.Save();
}

void LoadRoot() { ASSERT_EQ(engine::SceneManager::LoadSceneNow("Root"), ""); }
AudioManager* Catalogue() { return GameContext::Get<AudioManager>(); }
Ravlune::Components::Profile* PlayerProfile() { return Ravlune::Components::Profile::Current(); }
GameManager* Game() { return Persistent::Game(); }

// Gives up after 200 steps and returns false; the 20 extra steps run only after the song was
// found, and the comma expression then yields true.
bool StepUntilCatalogueReady(engine::testkit::Harness& h) {
    // The id table is filled after the third wait of the start-up; the list refresh follows it.
    return h.StepUntil([] { return Catalogue() && Catalogue()->GetSongByID("sg01-firstlight") != nullptr; },
                       200) &&
           (h.Step(20), true);
}

}  // namespace songs_test
