/*
 * Keeps the song list and answers which song is current, what state a song is in and where it
 * stands. An index into Songs names a song, so sorting the list again changes what a stored index
 * means. CreateMetaData builds the id tables from the filled list, and lookups by id find nothing
 * before it has run. UpdateSongList brings unlocks and stars from the profile into the records,
 * and SetCurrentSongTo passes audio loading on to metaData.
 */
#include "songs/AudioManager.h"

#include <algorithm>

#include "core/GameState.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "meta/components/ProfileComponent.h"

ENGINE_REGISTER_COMPONENT(AudioManager)

void AudioManager::DeclareFields(engine::FieldList<AudioManager>& f) { f.Add("Sfx", &AudioManager::Sfx); }

void AudioManager::Awake() {
    if (subscribed_) return;
    subscribed_ = true;
    // Both menus refresh the list when they load: the tablet menu too, or it would show the stars
    // and locks of the start-up until the game is restarted.
    engine::SceneManager::SubscribeSceneLoaded(engine::Ref<engine::Component>(this),
                                               [this](engine::Scene scene, engine::LoadSceneMode) {
                                                   if (Ravlune::IsMenuScene(scene.name())) UpdateSongList();
                                               });
}

engine::audio::ClipPtr AudioManager::GetSfx(const std::string& id) const {
    auto it = sfxMetaData.find(id);
    return it == sfxMetaData.end() ? nullptr : it->second;
}

void AudioManager::CreateMetaData() {
    for (const auto& song : Songs) {
        // An id must be unique: a repeated one would make the song list and the profile disagree
        // about which song it names, so the later row is left out of the tables.
        if (!songDataTable.emplace(song->ID, song).second) {
            engine::log::Error("The song id " + song->ID +
                               " is repeated in the song database; the first one is kept");
            // The repeated row stays in Songs and keeps its index; only the id tables pass over
            // it.
            continue;
        }
        metaData.Add(song->ID, song->AudioFileName());
    }
    for (const ::Sfx& effect : Sfx) {
        if (!sfxMetaData.emplace(effect.id, effect.clip).second)
            engine::log::Error("The effect id " + effect.id + " is repeated; the first one is kept");
    }
}

void AudioManager::UpdateSongList() {
    auto* profile = Ravlune::Components::Profile::Current();
    for (const auto& song : Songs) {
        // Taken before the unlock below: a song still Hidden on entry that the profile has
        // unlocked leaves this call with Source Hidden and Status Unlocked.
        song->Source = song->Status;
        if (!profile) continue;
        const auto& unlocked = profile->UnlockedSongIDs;
        if (std::find(unlocked.begin(), unlocked.end(), song->ID) != unlocked.end())
            song->Status = SongStates::Unlocked;
        // A song without an entry keeps the stars it had.
        if (auto it = profile->Stars.find(song->ID); it != profile->Stars.end()) song->Stars = it->second;
        if (song->Stars == 3) song->EndlessUnlocked = true;
    }
}

void AudioManager::SetCurrentSongTo(int index, Callback OnLoaded, Callback OnFailed) {
    if (index < 0 || index >= static_cast<int>(Songs.size())) {
        engine::log::Error("No song at index " + std::to_string(index) + " of " +
                           std::to_string(Songs.size()));
        // OnFailed answers a request to load, so it is not called when no OnLoaded was given.
        if (OnLoaded && OnFailed) OnFailed();
        return;
    }
    if (OnLoaded) metaData.LoadSong(Songs[index]->ID, *this, std::move(OnLoaded), std::move(OnFailed));
    // Set whether or not the audio loads; BackupSong before and RecoverSong after a failure bring
    // back the former song.
    CurrentSong = index;
}

void AudioManager::SetCurrentSongTo(const std::string& fileName, Callback OnLoaded, Callback OnFailed) {
    for (int i = 0; i < static_cast<int>(Songs.size()); ++i) {
        // Names are compared exactly and the first match wins. With no match CurrentSong stays as
        // it is and neither callback runs.
        if (Songs[i]->FileName != fileName) continue;
        engine::log::Warning("Set2");
        SetCurrentSongTo(i, std::move(OnLoaded), std::move(OnFailed));
        engine::log::Info("Success: " + std::to_string(i));
        return;
    }
}

void AudioManager::LoadCurrentSong(Callback OnLoaded, Callback OnFailed) {
    SetCurrentSongTo(CurrentSong, std::move(OnLoaded), std::move(OnFailed));
}

std::shared_ptr<SongData> AudioManager::GetSongByID(const std::string& id) const {
    auto it = songDataTable.find(id);
    return it == songDataTable.end() ? nullptr : it->second;
}

SongStates AudioManager::GetSongSource(const std::string& id) const {
    auto song = GetSongByID(id);
    return song ? song->Source : SongStates::Hidden;
}

int AudioManager::GetIndexOf(const std::string& id) const {
    for (int i = 0; i < static_cast<int>(Songs.size()); ++i)
        if (Songs[i]->ID == id) return i;
    return -1;
}

std::shared_ptr<SongData> AudioManager::GetCurrentSong() const {
    // CurrentSong is public and can be assigned without a range check, and even its default 0 is
    // out of range for an empty list.
    if (CurrentSong < 0 || CurrentSong >= static_cast<int>(Songs.size())) return nullptr;
    return Songs[CurrentSong];
}

int AudioManager::GetIndexOfLocalSong(const std::string& id) const {
    auto* profile = Ravlune::Components::Profile::Current();
    if (!profile) return -1;
    const auto& paths = profile->LocalSongPaths;
    auto it = std::find(paths.begin(), paths.end(), id);
    // The result is a position in the profile's LocalSongPaths, not in Songs.
    return it == paths.end() ? -1 : static_cast<int>(it - paths.begin());
}

int AudioManager::SortByDifficulty(const SongData& a, const SongData& b) {
    // Subtracting in 64 bits keeps the sign right: 2147483647 and -1 give 2147483648, which the
    // clamp turns into 2147483647, so a still sorts after b. In 32 bits the difference would
    // overflow.
    std::int64_t d = static_cast<std::int64_t>(a.Difficulty) - b.Difficulty;
    return static_cast<int>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX));
}
