// The shipped start scene with the shipped song database, songs and effects: a returning player
// reaches the menu hearing the menu song, and every effect id of the game has its own sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "SongsTestSupport.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"

using namespace songs_test;

namespace {
const char* const kEffectIds[] = {
    "fx-dialog-open",
    "fx-interface-change",
    "fx-purchase",
    "fx-equip",
    "fx-favorite-add",
    "fx-favorite-remove",
    "fx-single-coin",
    "fx-several-coins",
    "fx-gem-count",
    "fx-star-archieved",
    "fx-perfect",
    "fx-tap",
    "fx-count",
    "fx-pause",
    "fx-dead",
    "fx-progress-milestone",
    "fx-firework-whistle",
    "fx-firework-explode",
};
}  // namespace

TEST(ShippedContent, AReturningPlayerReachesTheMenuHearingTheMenuSong) {
    engine::testkit::Harness h(Options(RAVLUNE_RESOURCE_DIR));
    WriteProfile(h.DataDir(), [](::Profile& p) { p.IsFirstTime = false; });
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_TRUE(h.StepUntil([] { return engine::SceneManager::GetActiveScene().name() == "Menu"; }, 400));
    h.Step(3);
    AudioManager* c = Catalogue();
    EXPECT_GE(c->Songs.size(), 8u);
    for (std::size_t i = 1; i < c->Songs.size(); ++i)
        EXPECT_LE(c->Songs[i - 1]->Difficulty, c->Songs[i]->Difficulty);
    ASSERT_NE(c->Song, nullptr);
    EXPECT_EQ(c->Song->name, "firstlight");
    EXPECT_EQ(c->Song->sampleRate, 44100);
    MusicController* music = AudioController::CurrentMusic();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->SongLength(), c->Song->Length(), 1e-3);
    EXPECT_GT(music->CurrentPosition(), 0.0f);
    ASSERT_TRUE(Persistent::Instance->GameTheme) << "the theme in use is built at start-up";
}

TEST(ShippedContent, EveryEffectIdHasItsOwnSound) {
    engine::testkit::Harness h(Options(RAVLUNE_RESOURCE_DIR));
    ASSERT_EQ(engine::SceneManager::LoadSceneNow("Boot"), "");
    ASSERT_TRUE(h.StepUntil([] { return Catalogue()->GetSfx("fx-tap") != nullptr; }, 200));
    // Two ids sharing one recording would give the same length and the same energy.
    std::set<std::pair<std::int64_t, long>> distinct;
    for (const char* id : kEffectIds) {
        engine::audio::ClipPtr clip = Catalogue()->GetSfx(id);
        ASSERT_NE(clip, nullptr) << id;
        EXPECT_GT(clip->Length(), 0.02) << id;
        EXPECT_LT(clip->Length(), 3.0) << id << ": effects are short";
        double energy = 0;
        for (float v : clip->samples) energy += std::fabs(v);
        EXPECT_GT(energy / static_cast<double>(clip->samples.size()), 0.001) << id << " is not silence";
        distinct.insert({clip->Frames(), std::lround(energy)});
    }
    EXPECT_EQ(distinct.size(), std::size(kEffectIds));
    SfxController* sfx = AudioController::CurrentSfx();
    ASSERT_NE(sfx, nullptr);
    for (const char* id : kEffectIds) sfx->Play(id);
    EXPECT_EQ(engine::Engine::Audio()->ActiveOneShots(), static_cast<int>(std::size(kEffectIds)));
}

// Every template the game ships loads: a wrong field, a bad reference or an unknown component in
// any of them is found here, not in the middle of a run.
TEST(ShippedContent, EveryTemplateLoads) {
    engine::testkit::Harness h(Options(RAVLUNE_RESOURCE_DIR));
    namespace fs = std::filesystem;
    const fs::path root = RAVLUNE_RESOURCE_DIR;
    int templates = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path rel = fs::relative(entry.path(), root);
        if (*rel.begin() == "scenes") continue;
        std::ifstream in(entry.path());
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // Data files (service settings, catalogues) are not objects with components.
        if (!j.is_object() || !(j.contains("components") || j.contains("children"))) continue;
        std::string name = (rel.parent_path() / rel.stem()).generic_string();
        std::string error;
        EXPECT_TRUE(engine::Resources::LoadTemplate(name, &error)) << name << ": " << error;
        ++templates;
    }
    EXPECT_GT(templates, 20);
}
