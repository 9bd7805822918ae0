#pragma once
// The song context sent with every song event and ad request: local flag, song id, song name,
// song type, level (index + 1) and unlock type. Own songs are reported as "local_song".
#include <string>

#include "meta/shop/SongStates.h"
#include "services/analytics/FirebaseManager.h"

namespace Talmer::Services {

struct SongContext {
    bool isLocalSong = false;
    std::string songId;
    std::string songName;
    FirebaseManager::SongType songType = FirebaseManager::SongType::song_list;
    int level = 0;  // index + 1
    FirebaseManager::UnlockType unlock = FirebaseManager::UnlockType::Default;

    static constexpr const char* kLocalSong = "local_song";

    // A song of the database at `catalogueIndex`, unlocked as its `source` says.
    static SongContext ForDatabaseSong(std::string nameOnCloud, std::string name, int catalogueIndex,
                                       SongStates source);
    // The player's own song at `ownSongIndex` among the profile's local song paths.
    static SongContext ForOwnSong(int ownSongIndex);

    // LockedByAds -> Ads, LockedByGems -> Currency_Soft, any other -> Default.
    static FirebaseManager::UnlockType UnlockTypeOf(SongStates source);
};

}  // namespace Talmer::Services
