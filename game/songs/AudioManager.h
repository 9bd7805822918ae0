#pragma once
// The run-time song catalogue: the song records, the current song and its decoded clip, the sound
// effects by id, and the lock states and stars refreshed from the profile. Its start-up routine is
// the game's boot sequence: song database, background song, shop theme, then the menu (or, on the
// very first start, the tutorial level).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "songs/Sfx.h"
#include "songs/SongData.h"
#include "songs/SongMetaData.h"

class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager)
public:
    // The database resource, and where the authoring export writes it.
    static constexpr const char* kDatabaseResource = "GameDatabase/SongCSVDatabase";
    static constexpr const char* kExportPath = "Assets/Resources/SongCSVDatabase.csv";
    static constexpr const char* kExportHeader =
        "song-id,name,artist,filename,file-extension,scene-name,name-on-cloud,cost,unlock-type,order,is-hard,"
        "progression";

    using Callback = std::function<void()>;

    engine::audio::ClipPtr Song;                   // what the next PlaySong plays
    std::vector<std::shared_ptr<SongData>> Songs;  // list order; indexes identify songs
    std::vector<::Sfx> Sfx;                        // scene data
    std::string CurrentSongNameOnCloud;
    std::string LastSongNameOnCloud;
    int CurrentSong = 0;
    int LastSong = 0;

    static void DeclareFields(engine::FieldList<AudioManager>& f);

    void Awake() override;
    void Start() override;

    // The song database. ImportDatabase replaces Songs with every good row; each bad row is
    // logged with its line and column and skipped. False when a row was skipped or the file is
    // missing or unreadable.
    bool ImportDatabase();
    void ExportCSV();
    bool ExportCSV(const std::string& path, std::string* error = nullptr) const;

    engine::audio::ClipPtr GetSfx(const std::string& id) const;
    // a.Difficulty - b.Difficulty, saturated to the range of int (extreme orders cannot overflow).
    static int SortByDifficulty(const SongData& a, const SongData& b);
    void CreateMetaData();
    void UpdateSongList();

    // Makes Songs[index] current at once; loads its audio when OnLoaded is given.
    void SetCurrentSongTo(int index, Callback OnLoaded, Callback OnFailed);
    void SetCurrentSongTo(const std::string& fileName, Callback OnLoaded, Callback OnFailed);
    void LoadCurrentSong(Callback OnLoaded, Callback OnFailed);

    std::shared_ptr<SongData> GetSongByID(const std::string& id) const;
    SongStates GetSongSource(const std::string& id) const;
    int GetIndexOf(const std::string& id) const;
    std::shared_ptr<SongData> GetCurrentSong() const;
    int GetIndexOfCurrentSong() const { return CurrentSong; }
    // The song to come back to when a new one fails to load.
    void BackupSong() {
        LastSongNameOnCloud = CurrentSongNameOnCloud;
        LastSong = CurrentSong;
    }
    void RecoverSong() {
        CurrentSongNameOnCloud = LastSongNameOnCloud;
        CurrentSong = LastSong;
    }
    int GetIndexOfLocalSong(const std::string& id) const;

    // Fetches the background song when it is not local; see AudioManagerBoot.cpp.
    void DownloadCurrentSong();
    const SongMetaData& MetaData() const { return metaData; }

    // The notice's text when the menu song ships with the game yet does not load.
    static constexpr const char* kLocalSongFailed = "An error occurred while loading song data";
    static constexpr const char* kSyncFailed = "An error occurred while syncing data";

private:
    engine::Routine StartupRoutine();
    engine::Routine ReadyRoutine();
    void OnLoaded();
    void OnLoadAudioFailed();
    // The notice that the menu song could not be had; `local` when it ships with the game, so
    // nothing was to be synced.
    void ShowSyncFailure(bool local);
    // The song the profile's CurrentBGM names, or the fallback when it names none.
    std::shared_ptr<SongData> BackgroundSong();

    SongMetaData metaData;
    std::map<std::string, engine::audio::ClipPtr> sfxMetaData;
    std::unordered_map<std::string, std::shared_ptr<SongData>> songDataTable;
    bool subscribed_ = false;
    bool refetchedMenuSong_ = false;   // the damaged cached menu song is fetched again once
    bool triedLocalFallback_ = false;  // the first local song was tried in its place
    void GiveUpOnMenuSong();
};
