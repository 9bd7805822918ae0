/*
 * Builds the song context in one of two ways: a database song takes its unlock type from the state
 * passed in, while an own song takes it from its position alone. Both store the level counted from
 * one.
 */
#include "services/analytics/SongContext.h"

namespace Talmer::Services {

FirebaseManager::UnlockType SongContext::UnlockTypeOf(SongStates source) {
    switch (source) {
        case SongStates::LockedByAds:
            return FirebaseManager::UnlockType::Ads;
        case SongStates::LockedByGems:
            return FirebaseManager::UnlockType::Currency_Soft;
        // States without a case above report Default.
        default:
            return FirebaseManager::UnlockType::Default;
    }
}

SongContext SongContext::ForDatabaseSong(std::string nameOnCloud, std::string name, int catalogueIndex,
                                         SongStates source) {
    SongContext c;
    c.songId = std::move(nameOnCloud);
    c.songName = std::move(name);
    c.songType = FirebaseManager::SongType::song_list;
    c.level = catalogueIndex + 1;
    c.unlock = UnlockTypeOf(source);
    return c;
}

SongContext SongContext::ForOwnSong(int ownSongIndex) {
    SongContext c;
    c.isLocalSong = true;
    c.songId = kLocalSong;
    c.songName = kLocalSong;
    c.songType = FirebaseManager::SongType::local_song;
    c.level = ownSongIndex + 1;
    // Only index 0 gets Default. Index 2, for example, is sent as level 3 with Ads.
    c.unlock = ownSongIndex != 0 ? FirebaseManager::UnlockType::Ads : FirebaseManager::UnlockType::Default;
    return c;
}

}  // namespace Talmer::Services
