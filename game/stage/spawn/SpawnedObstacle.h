#pragma once
// The hook an obstacle offers the spawner: once the spawner has placed a block's copy on its line,
// every component of the copy that implements this hears what it was spawned for, and sets itself
// up from it. A new kind of obstacle therefore needs no change to the spawner.
#include "stage/spawn/NoteTypes.h"

struct SpawnInfo {
    float lineVelocity = 0;           // the line's vertical speed at speed scale 1 (negative: down)
    float beatDuration = 0;           // seconds per beat of the main timeline
    Ravlune::Utils::BlockInfo block;  // the level's description of this block
};

class SpawnedObstacle {
public:
    virtual void OnSpawned(const SpawnInfo& info) = 0;

protected:
    ~SpawnedObstacle() = default;
};
