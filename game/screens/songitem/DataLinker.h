#pragma once
// One entry of a song list: shows a song's title, artist, stars, price and the one play control
// that fits its lock state, and carries out what that control means: unlock with gems, unlock by
// a rewarded ad, top up gems by an ad when a few are missing, play, or play after an interstitial
// (the game-over screen's next-song offer). It also keeps the song's favourite mark. An entry of
// the player's own songs shows the file's name and opens the song analysis.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/MessageBoxTypes.h"
#include "engine/core/World.h"
#include "engine/graphics/UI.h"
#include "screens/messagebox/AdWaiting.h"
#include "songs/SongData.h"

class DataLinker : public engine::Component {
    ENGINE_COMPONENT(DataLinker)
public:
    enum class DataLinkerType : int { Designed = 0, Local = 1 };

    // Extra gems a rewarded ad gives towards a song that is a little too dear.
    static constexpr int kAdTopUpGems = 50;

    std::string SongID;  // a database song's ID, or the full path of an own song
    // The entry's kind, the field "Type" of the scene data (Type() names the component's class).
    DataLinkerType ItemType = DataLinkerType::Designed;
    engine::Ref<engine::UIText> SongName;
    engine::Ref<engine::UIText> SongArtist;
    engine::Ref<engine::UIText> WatchVideoText;
    engine::Ref<engine::UIImage> Stars;  // optional; filled stars / 3
    bool AskBeforeDisplayingAd = true;
    engine::Ref<engine::GameObject> EndlessButton;
    engine::Ref<engine::GameObject> PlayButton;
    engine::Ref<engine::GameObject> PlayWithAdButton;
    engine::Ref<engine::GameObject> PayGemToPlayButton;
    engine::Ref<engine::UIToggle> FavoriteButton;  // optional
    engine::Ref<engine::UIText> CostDisplayer;
    bool IsNextSong = false;
    engine::Ref<engine::GameObject> EndlessTag;
    engine::Ref<engine::GameObject> HardTag;
    // Optional: shown on a song that must be fetched from the content server before it plays.
    engine::Ref<engine::GameObject> DownloadTag;
    // Optional: an own song's best score ("Best " and the score), hidden until it has one.
    engine::Ref<engine::UIText> HighScoreDisplayer;

    static void DeclareFields(engine::FieldList<DataLinker>& f);

    void Start() override;

    // What the play controls do: whatever the song's state calls for.
    void LoadLevel();
    void ToggleFavorite(bool isOn);

    // The text of a best score.
    static std::string BestScoreText(int score) { return "Best " + std::to_string(score); }

    // The database song shown (null for an own song, or before the entry starts).
    const std::shared_ptr<SongData>& Song() const { return song; }
    // The ad-waiting notice while a rewarded ad loads.
    const AdWaiting& Waiting() const { return waiting; }

private:
    void UpdateVisual();
    void LoadSong();
    void WatchRewardedAdQuestion(bool isNextSong);
    void WatchRewardedAdQuestionForCurrency(bool isNextSong);
    void OnWatchAdQuestionResult(MessageBoxResult result);
    void OnWatchAdQuestionResultForCurrency(MessageBoxResult result);
    void ShowUnlockAd(bool forCurrency);
    void OnRewardedAdComplete();
    void OnRewardedAdCompleteForCurrency();
    void OnRewardedAdFailed() { waiting.OnRewardedAdFailed(); }
    void WaitForAdReadyPopup() { waiting.WaitForAdReadyPopup(); }
    void WaitForAdReadyClose() { waiting.WaitForAdReadyClose(); }
    void LogEvent_SongUnlock();
    void StartLocal();
    // "next" on the game-over screen's offer, else "this".
    const char* Which() const { return IsNextSong ? "next" : "this"; }
    int Level() const { return index + 1; }

    std::shared_ptr<SongData> song;
    int index = -1;
    AdWaiting waiting;
};

template <>
struct engine::EnumNames<DataLinker::DataLinkerType> {
    static std::span<const std::pair<std::string_view, int>> Get();
};
