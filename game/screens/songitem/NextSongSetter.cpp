#include "screens/songitem/NextSongSetter.h"

#include "core/GameContext.h"
#include "screens/songitem/DataLinker.h"
#include "songs/AudioManager.h"

ENGINE_REGISTER_COMPONENT(NextSongSetter)

std::string NextSongSetter::NextSongID(const std::vector<std::shared_ptr<SongData>>& songs, int current) {
    const int n = static_cast<int>(songs.size());
    if (n == 0) return {};
    // A current index outside the list starts the search at the first song.
    int start = current >= 0 && current < n ? current + 1 : 0;
    for (int step = 0; step < n; ++step) {
        const auto& s = songs[static_cast<std::size_t>((start + step) % n)];
        if (s && s->Status != SongStates::Hidden) return s->ID;
    }
    return {};
}

void NextSongSetter::Awake() {
    auto* linker = GetComponent<DataLinker>();
    AudioManager* catalogue = GameContext::Get<AudioManager>();
    if (!linker || !catalogue) return;
    // With every song hidden the ID stays empty, and the entry removes itself when it starts.
    linker->SongID = NextSongID(catalogue->Songs, catalogue->CurrentSong);
}
