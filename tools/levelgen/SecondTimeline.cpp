#include "SecondTimeline.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "TimelineAuthor.h"

namespace levelgen {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kWarningBeats = 3;  // every warning shows for three beats of the music
constexpr double kFieldBeats = 6;    // bullet fields fire for a bar and a half

double Round3(double v) { return std::round(v * 1000) / 1000; }

// What one phrase of the timeline puts on the field, in beats of the music; the caller converts
// to the written tempo. `d` is the difficulty, 0 to 1.
struct Phrase {
    double restBeats;  // from this phrase's moment to the earliest next one
    std::vector<SecondNote> notes;
};

SecondNote Ring(Vec2 at, int bullets, double speed, double turn, const char* bullet = "Prefabs/Bullet") {
    SecondNote n;
    n.kind = SpawnKind::Ring;
    n.thing = "Prefabs/BulletSpawner";
    n.position = at;
    n.bullets = bullets;
    n.bulletSpeed = speed;
    n.deltaAngles = turn;
    n.bullet = bullet;
    return n;
}

SecondNote Circles(int count, double minScale, double maxScale, std::vector<Vec2> fixed = {}) {
    SecondNote n;
    n.kind = SpawnKind::CircleField;
    n.thing = "Prefabs/CircleField";
    n.circles = count;
    n.minScale = minScale;
    n.maxScale = maxScale;
    n.randomPosition = fixed.empty();
    n.positions = std::move(fixed);
    return n;
}

SecondNote Laser(Vec2 at, double angles, bool big) {
    SecondNote n;
    n.kind = SpawnKind::Laser;
    n.thing = big ? "Prefabs/BigLaserWarning" : "Prefabs/LaserWarning";
    n.laser = big ? "Prefabs/BigLaser" : "Prefabs/Laser";
    n.position = at;
    n.angles = angles;
    return n;
}

// Bullets falling from a band above the field for a bar and a half; with a trail, each bullet drops a
// line of still ones behind it.
SecondNote Field(int number, double rateBeats, double speed, double spread, bool trail) {
    SecondNote n;
    n.kind = SpawnKind::BulletField;
    n.thing = trail ? "Prefabs/BulletFieldTrail" : "Prefabs/BulletField";
    n.preparing = 1;
    n.number = number;
    n.spawnRate = rateBeats;
    n.minAngle = 180 - spread;
    n.maxAngle = 180 + spread;
    n.minBound = {-2.6, 6.6};
    n.maxBound = {2.6, 7.0};
    n.lifetime = kFieldBeats;
    n.bulletSpeed = speed;
    if (trail) {
        n.trail = "Prefabs/Bullet";
        n.deltaDuration = 0.5;
    }
    return n;
}

// The phrases in the order they come: each kind is met alone before it comes in a chord.
std::vector<Phrase> Phrases(double d) {
    const int ring = 8 + static_cast<int>(std::lround(4 * d));
    const double speed = 2.2 + 0.6 * d;
    const double rest = 6 - 2 * d;
    const double fieldRest = kFieldBeats + 1;
    return {
        {rest, {Ring({0, 4.5}, ring, speed, 0)}},
        {rest, {Circles(3 + static_cast<int>(std::lround(2 * d)), 0.8, 1.2)}},
        {rest, {Ring({-2, 3}, ring, speed, 180.0 / ring), Ring({2, 3}, ring, speed, 180.0 / ring)}},
        {rest, {Laser({0, 0}, 90, false)}},  // across the middle of the field
        {fieldRest, {Field(1 + static_cast<int>(std::lround(d)), 1, 2.0 + 0.4 * d, 20, false)}},
        {rest, {Laser({-1.5, 0}, 0, false), Laser({1.5, 0}, 0, false)}},
        {fieldRest, {Field(1, 2, 2.0, 10, true)}},
        {rest, {Ring({0, 2}, ring + 4, speed - 0.2, 9, "Prefabs/SnakeBullet")}},
        {rest, {Circles(3, 1.0, 1.0, {{-1.8, 1.5}, {0, -0.5}, {1.8, 1.5}})}},
        {rest, {Laser({0, 1}, d < 0.5 ? -30 : 30, true)}},
    };
}

struct Span {
    double from, to;  // seconds
};

// Where the main timeline is thin: every break with the section after it (unless that is a drop),
// and the outro.
std::vector<Span> Windows(const SongMusic& music) {
    std::vector<Span> out;
    for (std::size_t s = 0; s < music.sections.size(); ++s) {
        const Section& sec = music.sections[s];
        if (sec.kind == SectionKind::Outro) out.push_back({sec.start, std::min(sec.end, music.length)});
        if (sec.kind != SectionKind::Break) continue;
        Span w{sec.start, sec.end};
        if (s + 1 < music.sections.size() && music.sections[s + 1].kind != SectionKind::Drop &&
            music.sections[s + 1].kind != SectionKind::Outro)
            w.to = music.sections[++s].end;
        out.push_back(w);
    }
    return out;
}

Json Point(const Vec2& p) { return Json::array({Round3(p.x), Round3(p.y)}); }
Json Ref(const std::string& path) { return {{"template", path}}; }

Json NoteJson(const SecondNote& n) {
    Json j;
    j["type"] = "Note2";
    j["Order"] = Round3(n.order);
    j["PreparingTime"] = Round3(n.preparing);
    j["ThingToSpawn"] = Ref(n.thing);
    j["Position"] = Point(n.position);
    switch (n.kind) {
        case SpawnKind::Ring:
            j["DeltaAngles"] = Round3(n.deltaAngles);
            j["NumberOfBullets"] = n.bullets;
            j["BulletSpeed"] = Round3(n.bulletSpeed);
            j["Bullet"] = Ref(n.bullet);
            break;
        case SpawnKind::CircleField: {
            j["NumberOfCircles"] = n.circles;
            j["MinScale"] = Round3(n.minScale);
            j["MaxScale"] = Round3(n.maxScale);
            j["CircleSpawner"] = Ref("Prefabs/CircleWarning");
            j["RandomPosition"] = n.randomPosition;
            Json points = Json::array();
            for (const Vec2& p : n.positions) points.push_back(Point(p));
            j["Positions"] = points;
            break;
        }
        case SpawnKind::Laser:
            j["Angles"] = Round3(n.angles);
            j["Laser"] = Ref(n.laser);
            break;
        case SpawnKind::BulletField:
            j["Number"] = n.number;
            j["SpawnRate"] = Round3(n.spawnRate);
            j["MinAngle"] = Round3(n.minAngle);
            j["MaxAngle"] = Round3(n.maxAngle);
            j["MinBound"] = Point(n.minBound);
            j["MaxBound"] = Point(n.maxBound);
            j["Lifetime"] = Round3(n.lifetime);
            j["BulletSpeed"] = Round3(n.bulletSpeed);
            j["Bullet"] = Ref(n.bullet);
            if (!n.trail.empty()) {
                j["Trail"] = Ref(n.trail);
                j["DeltaDuration"] = Round3(n.deltaDuration);
            }
            break;
    }
    return j;
}

}  // namespace

std::string SecondTemplatePath(const std::string& scene) {
    return "resources/SongData/" + scene + "/" + scene + " BeatsController2.json";
}

SecondTimeline AuthorSecondTimeline(const SongMusic& music, double difficulty) {
    SecondTimeline out;
    out.tempo = WrittenTempo(music);
    const double d = std::clamp(difficulty, 0.0, 1.0);
    const double written = 60.0 / out.tempo;  // seconds per written beat
    const std::vector<Phrase> phrases = Phrases(d);
    // The phrases run on from one window to the next; harder songs start further into them, so
    // the hard songs together meet every kind.
    std::size_t p = static_cast<std::size_t>(std::lround(5 * d));
    for (const Span& w : Windows(music)) {
        // The first obstacle acts once its warning has shown inside the window; the last leaves
        // a bar before it closes.
        double earliest = w.from + (kWarningBeats + 1) * BeatSecondsAt(music, w.from);
        for (;;) {
            const Phrase& phrase = phrases[p % phrases.size()];
            auto it = std::lower_bound(music.notes.begin(), music.notes.end(), earliest - 1e-6);
            if (it == music.notes.end()) break;
            const double t = *it, beat = BeatSecondsAt(music, t);
            const bool field = phrase.notes.front().kind == SpawnKind::BulletField;
            if (t > w.to - 4 * beat) break;
            if (field && t + kFieldBeats * beat > w.to - 4 * beat) {
                ++p;  // no room for two bars of bullets: the phrase after it comes instead
                continue;
            }
            // Beats of the music become beats of the written tempo (they differ when it changes
            // tempo).
            const double scale = beat / written;
            for (SecondNote n : phrase.notes) {
                n.seconds = t;
                n.order = t / written;
                n.preparing = (field ? n.preparing : kWarningBeats) * scale;
                n.spawnRate *= scale;
                n.lifetime *= scale;
                n.deltaDuration *= scale;
                out.notes.push_back(n);
            }
            earliest = t + phrase.restBeats * beat;
            ++p;
        }
    }
    return out;
}

std::string ToSecondTemplateJson(const SecondTimeline& t) {
    Json root;
    root["name"] = "BeatsController2";
    root["components"] = Json::array({{{"type", "BeatsController2"},
                                       {"Tempo", Round3(t.tempo)},
                                       {"Offset", 0},
                                       {"DeltaOffset", 0},
                                       {"AutoSwitchMode", true}}});
    Json children = Json::array();
    for (std::size_t i = 0; i < t.notes.size(); ++i) {
        std::string name = std::to_string(i);
        name = "Note " + std::string(name.size() < 2 ? 2 - name.size() : 0, '0') + name;
        children.push_back({{"name", name}, {"components", Json::array({NoteJson(t.notes[i])})}});
    }
    root["children"] = children;
    return root.dump(2) + "\n";
}

}  // namespace levelgen
