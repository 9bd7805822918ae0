#pragma once
// Shared set-up of the song catalogue tests: the fixture resources (optionally with another song
// database), a save file written before the game starts, and the root's managers.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "audio/AudioController.h"
#include "engine/testing/Harness.h"
#include "meta/components/ProfileComponent.h"
#include "root/GameManager.h"
#include "root/Persistent.h"
#include "songs/AudioManager.h"

namespace songs_test {

inline std::string Fixtures() { return RAVLUNE_TEST_FIXTURES; }

// A copy of the fixture resources in a fresh folder, with `database` as the song database (or none
// when it is nullopt). The folder is removed with the object.
class ResourceCopy {
public:
    explicit ResourceCopy(std::optional<std::string> database);
    ~ResourceCopy();
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

engine::testkit::HarnessOptions Options(const std::string& resourceDir = Fixtures() + "/resources");

// Writes a save file into `dataDir` as an earlier run would have left it.
void WriteProfile(const std::string& dataDir, const std::function<void(::Profile&)>& edit);

// Loads the root scene; the managers are awake, nothing has started yet.
void LoadRoot();
AudioManager* Catalogue();
Ravlune::Components::Profile* PlayerProfile();
GameManager* Game();

// Steps until the catalogue's start-up has built its tables (about one second of game time).
bool StepUntilCatalogueReady(engine::testkit::Harness& h);

}  // namespace songs_test
