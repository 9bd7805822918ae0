#pragma once
// Second timelines: free-form bullet rings, circle fields, lasers and bullet fields over a song's
// break and the section after it, where the main timeline is thin. Each obstacle acts on an Easy
// note of the chart (a hit of the music); the spacing and the obstacles' weight rise with the
// song's difficulty.
#include <string>
#include <vector>

#include "SongSource.h"

namespace levelgen {

struct Vec2 {
    double x = 0, y = 0;
};

enum class SpawnKind { Ring, CircleField, Laser, BulletField };

// One Note2 as written: its kind decides which of the fields below are written.
struct SecondNote {
    double order = 0;      // beats of the written tempo: the moment the obstacle acts
    double preparing = 3;  // warning, in beats of the written tempo
    double seconds = 0;    // the moment the obstacle acts, seconds of the song
    SpawnKind kind = SpawnKind::Ring;
    std::string thing;  // the spawner template
    Vec2 position;
    // rings
    int bullets = 0;
    double deltaAngles = 0, bulletSpeed = 0;
    std::string bullet = "Prefabs/Bullet";
    // circle fields
    int circles = 0;
    double minScale = 1, maxScale = 1;
    bool randomPosition = true;
    std::vector<Vec2> positions;
    // lasers
    double angles = 0;
    std::string laser;
    // bullet fields (durations in beats of the written tempo)
    int number = 0;
    double spawnRate = 1, minAngle = 180, maxAngle = 180, lifetime = 0;
    Vec2 minBound, maxBound;
    std::string trail;  // empty: no trail
    double deltaDuration = 0;
};

struct SecondTimeline {
    double tempo = 120;             // the written tempo (see WrittenTempo)
    std::vector<SecondNote> notes;  // by ascending order; notes of one chord share it
};

// Empty when the song has no break or outro to place one over.
SecondTimeline AuthorSecondTimeline(const SongMusic& music, double difficulty);

std::string SecondTemplatePath(const std::string& scene);
std::string ToSecondTemplateJson(const SecondTimeline& t);

}  // namespace levelgen
