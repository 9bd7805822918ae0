#pragma once
// Points the song entry on its object at the song after the current one: the first song after the
// catalogue's current song, wrapping round, that is not hidden. Runs when the entry is created,
// before the entry starts.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "songs/SongData.h"

class NextSongSetter : public engine::Component {
    ENGINE_COMPONENT(NextSongSetter)
public:
    void Awake() override;

    // The ID of the first song after `current` (wrapping round) that is not hidden; empty when
    // every song is hidden. Each song is looked at once.
    static std::string NextSongID(const std::vector<std::shared_ptr<SongData>>& songs, int current);
};
