/*
 * Drives one song entry from its start to the loading of the song. Start wires the controls and
 * either fills the entry from an own song's path or looks the song up in the catalogue, which sets
 * `index` and `song`. A press goes to LoadLevel, which branches on the song's status; the gem and
 * ad paths change that status, refresh the entry, save the profile and go on towards LoadSong. Ads
 * and message boxes answer later, so their callbacks hold a Ref to the entry and do nothing once
 * it is gone.
 */
#include "screens/songitem/DataLinker.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "audio/AudioController.h"
#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"
#include "screens/menu/MenuUI.h"
#include "screens/messagebox/MessageBoxManager.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FirebaseManager.h"
#include "services/analytics/SongContext.h"
#include "songs/AudioManager.h"
#include "songs/SongCache.h"

ENGINE_REGISTER_COMPONENT(DataLinker)

using Talmer::Services::AdManager;
using Talmer::Services::FirebaseManager;
using Talmer::Services::SongContext;

namespace {
// The numbers repeat the values of DataLinkerType, so a new kind needs a pair here and a larger
// array size.
constexpr std::array<std::pair<std::string_view, int>, 2> kTypes = {{{"Designed", 0}, {"Local", 1}}};

// May be null; callers check the result before they use it.
Ravlune::Components::Profile* PlayerProfile() { return Ravlune::Components::Profile::Current(); }

// A change the player would not want to lose is written now; a failed write is logged and the
// game goes on with the change in memory.
void SaveProfile() {
    auto* profile = PlayerProfile();
    if (!profile) return;
    // Catching the failure here lets callers carry on, for instance to start the song that was
    // just unlocked.
    try {
        profile->Save();
    } catch (const std::exception& e) {
        engine::log::Error(std::string("The profile could not be saved: ") + e.what());
    }
}

void PlayEffect(const char* id) {
    if (SfxController* sfx = AudioController::CurrentSfx()) sfx->Play(id);
}

// References from the scene may be empty, so a missing object is skipped and callers need no check
// of their own.
void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.Get()) g->SetActive(on);
}

MessageBoxManager* Boxes() { return MessageBoxManager::Instance(); }
}  // namespace

std::span<const std::pair<std::string_view, int>> engine::EnumNames<DataLinker::DataLinkerType>::Get() {
    return kTypes;
}

// The strings are the names the fields have in the scene data: a member can be renamed freely, but
// its string has to stay as existing scenes spell it.
void DataLinker::DeclareFields(engine::FieldList<DataLinker>& f) {
    f.Add("SongID", &DataLinker::SongID)
        .Add("Type", &DataLinker::ItemType)
        .Add("SongName", &DataLinker::SongName)
        .Add("SongArtist", &DataLinker::SongArtist)
        .Add("WatchVideoText", &DataLinker::WatchVideoText)
        .Add("Stars", &DataLinker::Stars)
        .Add("AskBeforeDisplayingAd", &DataLinker::AskBeforeDisplayingAd)
        .Add("EndlessButton", &DataLinker::EndlessButton)
        .Add("PlayButton", &DataLinker::PlayButton)
        .Add("PlayWithAdButton", &DataLinker::PlayWithAdButton)
        .Add("PayGemToPlayButton", &DataLinker::PayGemToPlayButton)
        .Add("FavoriteButton", &DataLinker::FavoriteButton)
        .Add("CostDisplayer", &DataLinker::CostDisplayer)
        .Add("IsNextSong", &DataLinker::IsNextSong)
        .Add("EndlessTag", &DataLinker::EndlessTag)
        .Add("HardTag", &DataLinker::HardTag)
        .Add("DownloadTag", &DataLinker::DownloadTag)
        .Add("HighScoreDisplayer", &DataLinker::HighScoreDisplayer);
}

void DataLinker::Start() {
    // Of the three tags, this class shows only DownloadTag again, in UpdateVisual; for an own song
    // it stays hidden.
    SetActive(EndlessTag, false);
    SetActive(HardTag, false);
    SetActive(DownloadTag, false);
    if (engine::UIText* best = HighScoreDisplayer.Get()) best->gameObject()->SetActive(false);
    // Every play control does what the song's state calls for.
    engine::Ref<DataLinker> self(this);
    // The four controls share one handler, so the action is chosen from the song's status at the
    // time of the press, not from the button. A control that is unset or has no UIButton is
    // skipped.
    for (const auto& control : {EndlessButton, PlayButton, PlayWithAdButton, PayGemToPlayButton})
        if (engine::GameObject* go = control.Get())
            if (auto* button = go->GetComponent<engine::UIButton>())
                button->onClick = [self] {
                    if (DataLinker* d = self.Get()) d->LoadLevel();
                };
    if (ItemType == DataLinkerType::Local) {
        StartLocal();
    } else {
        AudioManager* catalogue = GameContext::Get<AudioManager>();
        // Without a catalogue the index is -1, which leaves `song` null, and the entry is then
        // removed just as a hidden song's is.
        index = catalogue ? catalogue->GetIndexOf(SongID) : -1;
        song = index >= 0 ? catalogue->Songs[static_cast<std::size_t>(index)] : nullptr;
        if (!song || song->Status == SongStates::Hidden) {
            // With `song` cleared, methods that check it, such as LoadLevel and LoadSong, do
            // nothing if they are still called on the removed entry.
            song = nullptr;
            engine::World::Destroy(gameObject());
            return;
        }
        UpdateVisual();
    }
    // StartLocal has emptied FavoriteButton for an own song, so no handler is attached there.
    if (engine::UIToggle* toggle = FavoriteButton.Get())
        toggle->onValueChanged = [self](bool on) {
            if (DataLinker* d = self.Get()) d->ToggleFavorite(on);
        };
}

void DataLinker::StartLocal() {
    // The stem drops folder and extension: "/music/My Tune.mp3" is shown as "My Tune".
    if (engine::UIText* name = SongName.Get()) name->text = std::filesystem::path(SongID).stem().string();
    if (engine::UIText* artist = SongArtist.Get()) artist->text.clear();
    SetActive(PlayButton, true);
    SetActive(EndlessButton, false);
    if (engine::UIText* hint = WatchVideoText.Get()) hint->gameObject()->SetActive(false);
    if (engine::UIImage* stars = Stars.Get()) {
        int have = 0;
        if (auto* profile = PlayerProfile()) {
            auto it = profile->Stars.find(SongID);
            if (it != profile->Stars.end())
                have = it->second;
            else
                profile->Stars[SongID] = 0;  // saved with the next change
        }
        // Two stars fill 2 / 3 of the image; the clamp keeps a stored count outside 0 to 3 from
        // giving a fill outside 0 to 1.
        stars->fillAmount = static_cast<float>(std::clamp(have, 0, 3)) / 3.0f;
        // Full stars swap the play control for the endless one; both still lead to LoadLevel.
        if (have == 3) {
            SetActive(EndlessButton, true);
            SetActive(PlayButton, false);
        }
    }
    // The results screen keeps an own song's best score under its path, as it does the stars.
    if (engine::UIText* best = HighScoreDisplayer.Get())
        if (auto* profile = PlayerProfile())
            if (auto it = profile->HighScore.find(SongID); it != profile->HighScore.end()) {
                best->text = BestScoreText(it->second);
                best->gameObject()->SetActive(true);
            }
    SetActive(PlayWithAdButton, false);
    SetActive(PayGemToPlayButton, false);
    // Own songs have no favourite mark.
    if (engine::UIToggle* toggle = FavoriteButton.Get()) engine::World::Destroy(toggle->gameObject());
    FavoriteButton = {};
}

// Redraws the entry from `song` and the profile. It can be run repeatedly, because it first hides
// all four controls and then shows at most one; it has to be called after each change of the
// song's status.
void DataLinker::UpdateVisual() {
    if (!song) return;
    for (const auto& control : {EndlessButton, PlayButton, PlayWithAdButton, PayGemToPlayButton})
        SetActive(control, false);
    if (engine::UIText* hint = WatchVideoText.Get()) hint->gameObject()->SetActive(false);
    if (engine::UIToggle* toggle = FavoriteButton.Get()) {
        auto* profile = PlayerProfile();
        bool favourite =
            profile && std::find(profile->FavoriteSongIDs.begin(), profile->FavoriteSongIDs.end(), SongID) !=
                           profile->FavoriteSongIDs.end();
        // A notifying setter would run ToggleFavorite, which plays a sound, saves the profile and,
        // on the favourites tab, destroys the entry when the mark is off.
        toggle->SetIsOnWithoutNotify(favourite);
    }
    if (engine::UIText* name = SongName.Get()) name->text = song->Name;
    if (engine::UIText* artist = SongArtist.Get()) artist->text = song->Artist;
    if (engine::UIImage* stars = Stars.Get())
        stars->fillAmount = static_cast<float>(std::clamp(song->Stars, 0, 3)) / 3.0f;
    // An endless unlock takes precedence: the status is then not looked at for the choice of
    // control.
    if (song->EndlessUnlocked) {
        SetActive(EndlessButton, true);
    } else {
        switch (song->Status) {
            case SongStates::LockedByAds:
                SetActive(PlayWithAdButton, true);
                if (engine::UIText* hint = WatchVideoText.Get()) hint->gameObject()->SetActive(true);
                break;
            case SongStates::LockedByGems:
                SetActive(PayGemToPlayButton, true);
                break;
            case SongStates::Unlocked:
                SetActive(PlayButton, true);
                break;
            default:
                break;  // a state that names no lock: no control
        }
    }
    if (engine::UIText* cost = CostDisplayer.Get()) cost->text = std::to_string(song->Cost);
    // A song of the content server that is not in the data folder yet is fetched when it is played.
    SetActive(DownloadTag, !song->IsLocal() && !SongFilesPresent(song->AudioFileName()));
}

void DataLinker::LoadLevel() {
    if (ItemType == DataLinkerType::Local) {
        // The path is stored before the analysis scene is requested, so that it is in place when
        // that scene loads.
        GameContext::Run().CustomSongPath = SongID;
        if (GameState* game = GameContext::State()) {
            game->ResetReviveData();
            game->BackupData();
        }
        engine::SceneManager::LoadSceneAsync("AnalyzeSong", engine::LoadSceneMode::Additive);
        return;
    }
    if (!song) return;
    auto* profile = PlayerProfile();
    switch (song->Status) {
        case SongStates::LockedByAds:
            if (AskBeforeDisplayingAd)
                WatchRewardedAdQuestion(IsNextSong);
            else
                ShowUnlockAd(false);
            return;
        case SongStates::LockedByGems: {
            if (!profile) return;
            const int gems = profile->Gem;
            // With a cost of 200, a player with 200 gems or more buys the song. With 150 to 199
            // gems one ad's 50 closes the gap, so the ad is offered. With 149, 149 + 50 = 199 is
            // still too little, so only the shortfall is shown. The sum is made in long long so
            // that a huge balance cannot overflow.
            if (gems >= song->Cost) {
                // Price, status and unlocked ID all change before SaveProfile, so a single write
                // holds the whole purchase.
                profile->Gem -= song->Cost;
                song->Status = SongStates::Unlocked;
                profile->UnlockedSongIDs.push_back(song->ID);
                UpdateVisual();
                SaveProfile();
                PlayEffect("fx-purchase");
                // The status is Unlocked by now, so this inner call takes the branch that plays
                // the song and cannot pay a second time.
                LoadLevel();
                LogEvent_SongUnlock();
            } else if (static_cast<long long>(gems) + kAdTopUpGems < song->Cost) {
                if (MessageBoxManager* boxes = Boxes())
                    boxes->Open("Not Enough Gems",
                                "You need " + std::to_string(song->Cost - gems) + " more gems to unlock " +
                                    Which() + " song",
                                MessageBoxType::OkButton, nullptr);
            } else {
                WatchRewardedAdQuestionForCurrency(IsNextSong);
            }
            return;
        }
        case SongStates::Unlocked:
            // An entry of a list plays at once. The next-song offer goes through AdManager first
            // and loads from its callback, except while the profile still has its first-time mark.
            if (!IsNextSong || (profile && profile->IsFirstTime)) {
                LoadSong();
            } else {
                engine::Ref<DataLinker> self(this);
                AdManager::ShowInterstitialAd(false, song->NameOnCloud, song->Name,
                                              AdManager::AdContext_Screen::result_game, Level(), [self] {
                                                  if (DataLinker* d = self.Get()) d->LoadSong();
                                              });
            }
            return;
        default:
            return;
    }
}

// The answer arrives in OnWatchAdQuestionResult; any result but Ok leaves the song locked.
void DataLinker::WatchRewardedAdQuestion(bool isNextSong) {
    MessageBoxManager* boxes = Boxes();
    if (!boxes) return;
    engine::Ref<DataLinker> self(this);
    boxes->Open("Unlock Song",
                std::string("Watch an ad to unlock and play ") + (isNextSong ? "next" : "this") + " song?",
                MessageBoxType::YesNo, [self](MessageBoxResult r) {
                    if (DataLinker* d = self.Get()) d->OnWatchAdQuestionResult(r);
                });
}

void DataLinker::WatchRewardedAdQuestionForCurrency(bool isNextSong) {
    MessageBoxManager* boxes = Boxes();
    auto* profile = PlayerProfile();
    if (!boxes || !profile || !song) return;
    engine::Ref<DataLinker> self(this);
    // LoadLevel comes here only when one ad covers the gap: with a cost of 200 and 170 gems the
    // text asks for 30 more. The 50 in the text is a literal and has to be changed together with
    // kAdTopUpGems.
    boxes->Open("Not Enough Gems",
                "You need " + std::to_string(song->Cost - profile->Gem) + " more gems. \n" +
                    "Watch an ad to get +50 gems and unlock " + (isNextSong ? "next" : "this") + " song?",
                MessageBoxType::AdYesNo, [self](MessageBoxResult r) {
                    if (DataLinker* d = self.Get()) d->OnWatchAdQuestionResultForCurrency(r);
                });
}

void DataLinker::OnWatchAdQuestionResult(MessageBoxResult result) {
    if (result == MessageBoxResult::Ok) ShowUnlockAd(false);
}

void DataLinker::OnWatchAdQuestionResultForCurrency(MessageBoxResult result) {
    if (result == MessageBoxResult::Ok) ShowUnlockAd(true);
}

void DataLinker::ShowUnlockAd(bool forCurrency) {
    if (!song) return;
    engine::Ref<DataLinker> self(this);
    // Turns a member function into a callback without arguments that looks the entry up again when
    // it fires, so one helper serves all four callbacks below.
    auto call = [self](void (DataLinker::*method)()) {
        return [self, method] {
            if (DataLinker* d = self.Get()) (d->*method)();
        };
    };
    // Only the reward callback depends on `forCurrency`: it either adds gems or unlocks the song
    // directly. The other three pass on to the entry's `waiting` notice.
    AdManager::ShowRewardedAd(
        false, song->NameOnCloud, song->Name,
        IsNextSong ? AdManager::AdContext_Screen::result_game : AdManager::AdContext_Screen::home, Level(),
        AdManager::AdContext_Type::Unlocksong,
        call(forCurrency ? &DataLinker::OnRewardedAdCompleteForCurrency : &DataLinker::OnRewardedAdComplete),
        call(&DataLinker::OnRewardedAdFailed), call(&DataLinker::WaitForAdReadyPopup),
        call(&DataLinker::WaitForAdReadyClose));
}

void DataLinker::OnRewardedAdComplete() {
    auto* profile = PlayerProfile();
    if (!song || !profile) return;
    song->Status = SongStates::Unlocked;
    // The ID is added only if it is missing, which also keeps the count sent by
    // LogEvent_SongUnlock right.
    if (std::find(profile->UnlockedSongIDs.begin(), profile->UnlockedSongIDs.end(), song->ID) ==
        profile->UnlockedSongIDs.end())
        profile->UnlockedSongIDs.push_back(song->ID);
    UpdateVisual();
    SaveProfile();
    LogEvent_SongUnlock();
    // Going straight to LoadSong, not through LoadLevel, spares the next-song offer an
    // interstitial right after the rewarded ad.
    LoadSong();
}

void DataLinker::OnRewardedAdCompleteForCurrency() {
    auto* profile = PlayerProfile();
    if (!song || !profile) return;
    // With a cost of 200 and 170 gems the balance becomes 220, and the purchase in LoadLevel
    // leaves 20.
    profile->Gem += kAdTopUpGems;
    // Pays and plays now; the purchase saves the profile. Should the song be dearer still, the
    // player is told how many gems are missing and keeps the 50.
    LoadLevel();
    // Needed even though a purchase saves by itself: if LoadLevel bought nothing, this is the
    // write that keeps the added gems.
    SaveProfile();
}

void DataLinker::LoadSong() {
    auto* profile = PlayerProfile();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    GameState* game = GameContext::State();
    // Checked before anything is changed, so a missing part leaves profile, game state and
    // catalogue as they were.
    if (!song || !catalogue || !game) return;
    // The first song played ends the first-time mark, which LoadLevel reads to let a next-song
    // offer start without an interstitial.
    if (profile && profile->IsFirstTime) {
        profile->IsFirstTime = false;
        SaveProfile();
    }
    game->ResetReviveData();
    // So that a failed load can return to the song that was current before.
    game->BackupData();
    // Has to come before the two assignments below, or the backup would already hold the new song.
    catalogue->BackupSong();
    catalogue->CurrentSongNameOnCloud = song->NameOnCloud;
    catalogue->CurrentSong = index;
    game->TargetSceneName = song->SceneName;
    engine::SceneManager::LoadSceneAsync("Loading", engine::LoadSceneMode::Additive);
    FirebaseManager::LogEvent_SongClick(
        SongContext::ForDatabaseSong(song->NameOnCloud, song->Name, index, song->Source),
        FirebaseManager::ItemSource::Songlist);
}

// Call it after the ID has joined UnlockedSongIDs, since the total sent includes this song: a
// fifth unlock reports 5. Without a profile the total is 0.
void DataLinker::LogEvent_SongUnlock() {
    auto* profile = PlayerProfile();
    if (!song) return;
    FirebaseManager::LogEvent_SongUnlock(
        SongContext::ForDatabaseSong(song->NameOnCloud, song->Name, index, song->Source),
        FirebaseManager::ItemSource::Songlist,
        profile ? static_cast<int>(profile->UnlockedSongIDs.size()) : 0);
}

void DataLinker::ToggleFavorite(bool isOn) {
    auto* profile = PlayerProfile();
    if (!profile) return;
    auto& favourites = profile->FavoriteSongIDs;
    if (isOn) {
        // Keeps an ID from being listed twice when the mark is set on a song that already has it.
        if (std::find(favourites.begin(), favourites.end(), SongID) == favourites.end())
            favourites.push_back(SongID);
        PlayEffect("fx-favorite-add");
    } else {
        std::erase(favourites, SongID);
        PlayEffect("fx-favorite-remove");
        // On the favourites tab an unmarked song no longer belongs in the list, so its entry goes
        // too. The save below uses nothing of the entry.
        if (MenuUI::CurrentTabIndex == MenuUI::kFavoritesTab) engine::World::Destroy(gameObject());
    }
    SaveProfile();
}
