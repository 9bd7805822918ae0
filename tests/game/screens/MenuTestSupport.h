#pragma once
// Set-up of the menu tests: the shipped game started from its first scene with a save file written
// before (a returning player), the ad stand-in steered through its settings, and the menu's
// objects as a player sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/NetworkSettings.h"
#include "core/GameContext.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/graphics/UI.h"
#include "engine/testing/Harness.h"
#include "meta/components/ProfileComponent.h"
#include "meta/profile/Profile.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "screens/messagebox/MessageBoxUI.h"
#include "screens/songitem/DataLinker.h"
#include "songs/AudioManager.h"

namespace menu_test {

struct Ads {
    float fillRate = 1;
    float loadDelay = 0.2f;
    float adSeconds = 0.5f;
    int showFailureCode = 0;
};

inline ProfileContext ContextFor(const std::string& dataDir) {
    ProfileContext context;
    context.dataFolder = dataDir;
    return context;
}

// Writes a save file into `dataDir` as an earlier run would have left it: a returning player.
inline void WriteProfile(const std::string& dataDir, const std::function<void(::Profile&)>& edit) {
    ::Profile profile(ContextFor(dataDir));
    profile.SetDefault();
    profile.DefaultShopStorage();
    profile.IsFirstTime = false;
    edit(profile);
    profile.Save();
}

// The profile as the save file on disk holds it now.
inline ProfileStorage SavedProfile(const std::string& dataDir) {
    ::Profile reader(ContextFor(dataDir));
    std::optional<ProfileStorage> stored = reader.Decode();
    EXPECT_TRUE(stored.has_value()) << "no save file in " << dataDir;
    return stored.value_or(ProfileStorage{});
}

inline engine::testkit::HarnessOptions Options(const std::string& dataDir = {}, int width = 540,
                                               int height = 960) {
    engine::testkit::HarnessOptions o;
    o.resourceDir = RAVLUNE_RESOURCE_DIR;
    o.audio = false;
    o.dataDir = dataDir;
    o.width = width;
    o.height = height;
    return o;
}

// The game from its first scene to the menu with its list built.
class Game {
public:
    explicit Game(const std::function<void(::Profile&)>& edit = {}, Ads ads = {}, std::string dataDir = {},
                  int width = 540, int height = 960)
        : h(Options(dataDir, width, height)) {
        WriteProfile(
            h.DataDir(), edit ? edit : [](::Profile&) {});
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kFillRateKey, ads.fillRate);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kLoadDelayKey, ads.loadDelay);
        engine::Settings::SetFloat(sdk::ads::NetworkSettings::kAdSecondsKey, ads.adSeconds);
        engine::Settings::SetInt(sdk::ads::NetworkSettings::kShowFailureCodeKey, ads.showFailureCode);
        EXPECT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
        std::string menu = Ravlune::MenuSceneFor(width, height);
        EXPECT_TRUE(h.StepUntil([&] { return engine::SceneManager::GetActiveScene().name() == menu; }, 900));
        EXPECT_TRUE(h.StepUntil([] { return !Entries().empty(); }, 60)) << "the list is built";
        h.Step(2);  // the entries start
    }

    engine::testkit::Harness h;

    static MenuUI* Menu() { return MenuUI::Instance(); }
    static AudioManager* Catalogue() { return GameContext::Get<AudioManager>(); }
    static Ravlune::Components::Profile* Player() { return Ravlune::Components::Profile::Current(); }

    // The list's entries in order (song entries and the own-songs entry), without those going.
    static std::vector<engine::GameObject*> Entries() {
        std::vector<engine::GameObject*> out;
        MenuUI* menu = Menu();
        engine::UIRect* content = menu ? menu->ScrollViewContent.Get() : nullptr;
        if (!content) return out;
        for (int i = 0; i < content->transform().childCount(); ++i)
            if (engine::Transform* t = content->transform().GetChild(i);
                t && !t->gameObject()->IsBeingDestroyed())
                out.push_back(t->gameObject());
        return out;
    }
    static std::vector<DataLinker*> Items() {
        std::vector<DataLinker*> out;
        for (engine::GameObject* e : Entries())
            if (auto* d = e->GetComponent<DataLinker>()) out.push_back(d);
        return out;
    }
    static DataLinker* Item(const std::string& songId) {
        for (DataLinker* d : Items())
            if (d->SongID == songId) return d;
        return nullptr;
    }
    // The play control shown on an entry ("Play", "Endless", "PlayWithAd", "PayGems"), or "".
    static std::string ShownControl(DataLinker* d) {
        std::string shown;
        for (auto [name, control] :
             {std::pair{"Play", d->PlayButton}, std::pair{"Endless", d->EndlessButton},
              std::pair{"PlayWithAd", d->PlayWithAdButton}, std::pair{"PayGems", d->PayGemToPlayButton}})
            if (control && control->activeSelf()) shown += shown.empty() ? name : std::string("+") + name;
        return shown;
    }

    // A tap on an object's button, or a toggle's flip, as the player's finger would give it.
    static void Tap(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << go->name;
        auto* b = go->GetComponent<engine::UIButton>();
        ASSERT_NE(b, nullptr) << go->name;
        ASSERT_TRUE(b->onClick) << go->name;
        b->onClick();
    }
    // The newest dialog shown, once it has filled itself in.
    MessageBoxUI* Box() {
        h.Step();
        auto& shown = MessageBoxManager::Instance()->loadedMsgBoxes;
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (MessageBoxUI* b = it->Get(); b && !b->IsClosing()) return b;
        return nullptr;
    }
    bool LoadingOpened(double seconds = 2) {
        return h.StepUntil([] { return engine::SceneManager::GetSceneByName("Loading").isLoaded(); },
                           static_cast<int>(seconds * 60));
    }
};

}  // namespace menu_test
