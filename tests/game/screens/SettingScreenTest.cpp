// The settings screen as a player meets it: opening it changes nothing, each control acts at
// once, closing stores the settings and a restart reads them back; the quality components and
// the first-start notice; the privacy page goes only to a web address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsWorld.h"
#include "audio/AudioController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/graphics/UI.h"
#include "meta/settings/AffectedByQuality.h"
#include "meta/settings/GraphicsDetectingResult.h"
#include "meta/settings/PlayerComfort.h"
#include "root/GameManager.h"
#include "screens/settings/SettingUI.h"

using Ravlune::Utils::Quality;
using settings_test::World;

namespace {

// Opens the screen and waits up to 60 frames until it takes input. It returns null if the screen
// is not there, so callers assert on the result; the pointer is good only until the screen is
// closed.
SettingUI* OpenSettings(World& w) {
    w.Open("Setting");
    auto* ui = World::Find<SettingUI>();
    EXPECT_NE(ui, nullptr);
    if (!ui) return nullptr;
    EXPECT_TRUE(w.h->StepUntil([&] { return ui->Interactive(); }, 60))
        << "interactive after a quarter second";
    return ui;
}

// Reads the stored text and not the settings in memory, which is how the tests tell a value that
// acts from one that is saved. An unreadable file gives an empty string.
std::string SettingsFile(World& w) {
    std::string error;
    return engine::ReadRegularFile(w.h->DataDir() + "/settings.json", 1 << 20, &error).value_or("");
}

// Waits until the scene is unloaded, after which `ui` must not be used. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void CloseAndWait(World& w, SettingUI* ui) {
    ui->CloseButton->onClick();
    ASSERT_TRUE(w.h->StepUntil([&] { return !w.Loaded("Setting"); }, 120)) << "the screen unloads itself";
}

}  // namespace

TEST(SettingScreen, OpeningShowsTheStateAndChangesNothing) {
    World w;
    GameState* state = GameContext::State();
    // Sound and vibration get opposite values, so a screen that mixed the two up would fail.
    state->SoundOn = false;
    state->VibrationOn = true;
    state->Quality = Quality::Medium;
    // Taken after the state was set and before the screen opens, so a difference later on can only
    // come from opening it.
    const std::string before = SettingsFile(w);
    SettingUI* ui = OpenSettings(w);
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->SoundTog->isOn());
    EXPECT_TRUE(ui->VibrationTog->isOn());
    // The slider's positions are the numbers of the Quality values: 1 is Low, 2 Medium and 3 High.
    EXPECT_EQ(ui->QualitySlid->value(), 2);
    EXPECT_EQ(ui->QualitySlid->Label->text, "Medium");
    EXPECT_EQ(ui->OffsetSlid->Label->text, "0 ms");
    // Half a second more, in case a control reports its first value late and overwrites the state.
    w.h->Step(30);
    EXPECT_FALSE(state->SoundOn);
    EXPECT_EQ(state->Quality, Quality::Medium);
    EXPECT_EQ(SettingsFile(w), before) << "opening the screen stores nothing";
}

TEST(SettingScreen, SoundOffMutesAtOnceAndIsStoredWhenTheScreenCloses) {
    World w;
    MusicController* music = AudioController::CurrentMusic();
    ASSERT_NE(music, nullptr);
    // Full volume is the starting point, so the 0 below is known to come from the toggle.
    ASSERT_FLOAT_EQ(music->Volume(), 1);
    SettingUI* ui = OpenSettings(w);
    ASSERT_NE(ui, nullptr);
    ui->SoundTog->GetComponent<engine::UIButton>()->onClick();
    EXPECT_FALSE(GameContext::State()->SoundOn);
    EXPECT_FLOAT_EQ(music->Volume(), 0) << "muted at once";
    EXPECT_EQ(ui->Notice->text, "Music off");
    // The state is already off while the file still says 1. The search text includes the space
    // after the colon, so it depends on how the file is laid out.
    EXPECT_NE(SettingsFile(w).find("\"Sound\": 1"), std::string::npos)
        << "stored only when the screen closes";
    CloseAndWait(w, ui);
    EXPECT_NE(SettingsFile(w).find("\"Sound\": 0"), std::string::npos) << SettingsFile(w);
}

TEST(SettingScreen, EverySettingSurvivesARestart) {
    // Declared outside the inner block so that the folder outlasts the first World and the second
    // can start from it.
    settings_test::KeptFolder folder;
    {
        // The inner block ends this World before the next one is made, as quitting the game would,
        // so the values have to come back from the folder.
        World w(folder.path.string());
        SettingUI* ui = OpenSettings(w);
        ASSERT_NE(ui, nullptr);
        ui->SoundTog->Press();
        ui->VibrationTog->Press();
        ui->QualitySlid->Down->onClick();  // High -> Medium
        ui->QualitySlid->Down->onClick();  // Medium -> Low
        EXPECT_EQ(engine::Platform::QualityLevel(), 0) << "Low selects the cheapest preset at once";
        ui->ReduceFlashingTog->Press();
        for (int i = 0; i < 8; ++i) ui->OffsetSlid->Up->onClick();  // 8 steps of 5 ms
        EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), 40) << "the offset acts at once";
        CloseAndWait(w, ui);
    }
    World again(folder.path.string());
    const GameState* state = GameContext::State();
    EXPECT_FALSE(state->SoundOn);
    EXPECT_FALSE(state->VibrationOn);
    EXPECT_EQ(state->Quality, Quality::Low);
    // The quality preset and the music volume are checked besides the state, because a restart has
    // to apply the stored values and not merely load them.
    EXPECT_EQ(engine::Platform::QualityLevel(), 0);
    EXPECT_FLOAT_EQ(AudioController::CurrentMusic()->Volume(), 0) << "the music starts muted";
    EXPECT_TRUE(Ravlune::Comfort::ReduceFlashing());
    EXPECT_EQ(Ravlune::Comfort::AudioOffsetMs(), 40);
}

// The cases sit on both sides of the two limits: below 1024 MB gives Low, from 1024 Medium and
// from 1536 High. Medium and High both select preset 2, so only the slider tells them apart.
TEST(SettingScreen, DeviceDefaultPutsTheSliderOnTheProbedQuality) {
    struct Case {
        int megabytes;
        int slider;
        int preset;
    } cases[] = {{1023, 1, 0}, {1024, 2, 2}, {1535, 2, 2}, {1536, 3, 2}};
    World w;
    SettingUI* ui = OpenSettings(w);
    ASSERT_NE(ui, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        // An expected 3 starts from 1, and an expected 1 or 2 starts from 3. A slider already on
        // the answer would pass even if the button did nothing.
        ui->QualitySlid->SetValue(c.slider == 3 ? 1 : 3);  // start away from the answer
        // Set before the click, since the button's handler is what looks at the memory size.
        engine::Platform::SetGraphicsMemorySize(c.megabytes);
        ui->DefaultButton->onClick();
        EXPECT_EQ(ui->QualitySlid->value(), c.slider);
        EXPECT_EQ(static_cast<int>(GameContext::State()->Quality), c.slider)
            << "the slider's handler applies it";
        EXPECT_EQ(engine::Platform::QualityLevel(), c.preset);
    }
}

TEST(SettingScreen, ThePrivacyPageOpensOnlyAWebAddress) {
    struct Case {
        std::string setting;
        bool opened;
    } cases[] = {
        {"", true},  // the studio's page
        {"https://example.org/privacy-policy/", true},
        {"file:///etc/passwd", false},
        {"--help", false},
    };
    World w;
    std::vector<std::string> opened;
    // Takes the place of the platform's opener: the address is only recorded, no browser starts,
    // and returning true reports success to the screen.
    engine::Platform::SetDeviceHooks({}, [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    SettingUI* ui = OpenSettings(w);
    ASSERT_NE(ui, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        opened.clear();
        // An empty `setting` stands for a key that is not there, so it is deleted rather than
        // stored as empty text, and the screen falls back on its default address.
        if (c.setting.empty())
            engine::Settings::DeleteKey(SettingUI::kPrivacyPolicyKey);
        else
            engine::Settings::SetString(SettingUI::kPrivacyPolicyKey, c.setting);
        ui->PrivacyButton->onClick();
        // An ASSERT, because opened[0] is read below and must exist. For a refused address the
        // list has to be empty: the hook was not even called.
        ASSERT_EQ(opened.size(), c.opened ? 1u : 0u);
        if (c.opened)
            EXPECT_EQ(opened[0], c.setting.empty() ? SettingUI::kDefaultPrivacyPolicy : c.setting);
        else
            EXPECT_EQ(ui->Notice->text, "The privacy page could not be opened");
    }
}

TEST(QualityComponents, HideOrRemoveBelowTheirQualityOnceAndNameTheQuality) {
    struct Case {
        Quality current, from;
        AffectedByQuality::AffectionType affection;
        // `stays` is whether the object is still active, `exists` whether it is there at all.
        // Medium against High hides or destroys it; a quality equal to the limit leaves it alone.
        bool stays, exists;
    } cases[] = {
        {Quality::Medium, Quality::High, AffectedByQuality::AffectionType::DeactivateSelf, false, true},
        {Quality::Medium, Quality::High, AffectedByQuality::AffectionType::DestroySelf, false, false},
        {Quality::High, Quality::High, AffectedByQuality::AffectionType::DestroySelf, true, true},
        {Quality::Low, Quality::Low, AffectedByQuality::AffectionType::DeactivateSelf, true, true},
    };
    World w;
    for (const Case& c : cases) {
        GameContext::State()->Quality = c.current;
        // Created asleep so that both fields can be set before the component wakes and acts on
        // them; on an object already awake they could come too late.
        auto* go = engine::World::CreateDormant("Decoration", -1, nullptr);
        auto* a = static_cast<AffectedByQuality*>(
            engine::World::AddDormantComponent(go, AffectedByQuality::StaticType()));
        a->AppearFromThisQuality = c.from;
        a->Affection = c.affection;
        engine::World::Wake(go);
        // A destroyed object leaves `go` dangling, whereas the reference turns empty and can be
        // tested.
        engine::Ref<engine::GameObject> ref(go);
        w.h->Step(2);
        SCOPED_TRACE(static_cast<int>(c.current));
        ASSERT_EQ(static_cast<bool>(ref), c.exists);
        if (auto* o = ref.Get()) {
            EXPECT_EQ(o->activeSelf(), c.stays);
            // High satisfies every `from` in the table, so a component that kept watching the
            // quality would show its object again here.
            GameContext::State()->Quality = Quality::High;
            w.h->Step(2);
            EXPECT_EQ(o->activeSelf(), c.stays) << "a later quality change does not bring it back";
        }
    }

    // The loop leaves the quality at High, so it is set anew; the notice should then name Medium,
    // in capitals.
    GameContext::State()->Quality = Quality::Medium;
    engine::Prefab detector = engine::Resources::LoadTemplate("Detector");
    ASSERT_TRUE(detector) << "the first-start notice is shipped";
    // Made from the shipped template, so the test also covers the label component and the text it
    // is wired to there.
    engine::World::Instantiate(detector, std::nullopt, std::nullopt, nullptr);
    w.h->Step();
    auto* label = World::Find<GraphicsDetectingResult>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<engine::UIText>()->text, "MEDIUM");
}
