#include "ModifierPlan.h"

#include <algorithm>
#include <cmath>

namespace levelgen {
namespace {

constexpr float kDefaultSpeed = 4.0f;
constexpr double kHitWindow = 0.06;
constexpr double kLevelEnd = 0.99;  // the game ends the level once the music is this far in

struct Walk {
    const char* type;
    int ambience;
    int step;
    bool movable;
    float low, high, ramp;  // speed band and the speed added per note
};

Walk WalkFor(SectionKind kind, bool hard) {
    switch (kind) {
        case SectionKind::Intro:
            return {"ZigZag", 2, 1, false, 4.0f, 4.5f, 0.02f};
        case SectionKind::Verse:
            return {"ZigZag", 3, 1, false, 4.5f, 5.5f, 0.02f};
        case SectionKind::Build:
            return {"Movable", 0, 1, true, 5.0f, 6.5f, 0.05f};
        case SectionKind::Drop:
            return {"DoubleZigZag", 3, hard ? 2 : 1, false, 6.0f, 7.0f, 0.03f};
        case SectionKind::Break:
            return {"ZigZag", 1, 1, false, 0, 0, 0};  // keeps the speed it has
        case SectionKind::Outro:
            return {"ZigZag", 2, 1, false, 0, 0, 0};
    }
    return {"ZigZag", 2, 1, false, 4.0f, 4.5f, 0.02f};
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

bool IsWalk(const Modifier& m) {
    return m.type == "ZigZag" || m.type == "Movable" || m.type == "DoubleZigZag";
}

Modifier Shock(int note, const char* level) {
    return {"CameraShock", note, note, 0, false, 0, 0, 4, 4, level};
}

}  // namespace

std::vector<float> SimulateSpeeds(const std::vector<Modifier>& mods, int count) {
    std::vector<float> speed(static_cast<std::size_t>(std::max(0, count)), kDefaultSpeed);
    for (const Modifier& m : mods) {
        if (!IsWalk(m)) continue;
        for (int k = std::max(0, m.from); k <= std::min(m.to, count - 1); ++k)
            if (k > 0) {
                auto i = static_cast<std::size_t>(k);
                speed[i] = Clamp(speed[i - 1] + m.modificationStep, m.min, m.max);
            }
    }
    return speed;
}

std::vector<Modifier> PlanSongModifiers(const SongMusic& music, bool hard) {
    const float top = hard ? 7.0f : 6.5f;
    // The ceiling reaches the top at the last drop (or the last section when there is none).
    int withNotes = 0, lastDrop = -1;
    for (const Section& sec : music.sections) {
        if (!sec.HasNotes()) continue;
        if (sec.kind == SectionKind::Drop) lastDrop = withNotes;
        ++withNotes;
    }
    const int peak = lastDrop > 0 ? lastDrop : withNotes - 1;
    std::vector<Modifier> walks, shocks;
    float speed = kDefaultSpeed;  // speed of the last note planned so far
    int rank = 0;
    for (const Section& sec : music.sections) {
        if (!sec.HasNotes()) continue;
        Walk w = WalkFor(sec.kind, hard);
        // The ceiling rises through the song, so the last drop is the fastest. Bands only rise:
        // a range starts no lower than the speed the song has reached.
        float progress =
            peak > 0 ? std::min(1.0f, static_cast<float>(rank++) / static_cast<float>(peak)) : 1.0f;
        float cap = std::max(speed, std::round((5.5f + (top - 5.5f) * progress) * 4) / 4);
        float lo = std::min(cap, std::max(w.low, speed));
        float hi = std::min(cap, std::max(w.high, lo));
        Modifier m{w.type, sec.firstNote, sec.lastNote, w.ambience, w.movable,
                   w.step, w.ramp,        lo,           hi,         "None"};
        walks.push_back(m);
        speed = SimulateSpeeds(walks, sec.lastNote + 1).back();
        if (sec.firstNote > 0 || sec.kind != SectionKind::Intro)
            shocks.push_back(Shock(sec.firstNote, sec.kind == SectionKind::Drop ? "Hard" : "Medium"));
        if (sec.kind != SectionKind::Drop) continue;
        for (int i = sec.firstNote + 1; i <= sec.lastNote; ++i) {  // the crashes inside a drop
            double t = music.notes[static_cast<std::size_t>(i)];
            auto it = std::lower_bound(music.bigHits.begin(), music.bigHits.end(), t - kHitWindow);
            if (it != music.bigHits.end() && *it <= t + kHitWindow) shocks.push_back(Shock(i, "Medium"));
        }
    }
    std::vector<Modifier> out = walks;
    out.insert(out.end(), shocks.begin(), shocks.end());
    // Notes that would arrive after the game has ended the level are cut off.
    for (int i = 0; i < static_cast<int>(music.notes.size()); ++i)
        if (music.length > 0 && music.notes[static_cast<std::size_t>(i)] > kLevelEnd * music.length) {
            out.push_back({"Finish", i, i, 0, false, 1, 0, 4, 4, "None"});
            break;
        }
    return out;
}

std::vector<Modifier> PlanOwnSongModifiers() {
    struct Phase {
        int length;
        const char* type;
        int ambience, step;
        bool movable;
    };
    // 64 notes a cycle: a calm walk, a wide walk, mirrored pairs, moving blocks, a narrow walk.
    static constexpr Phase kCycle[] = {{16, "ZigZag", 2, 1, false},
                                       {16, "ZigZag", 3, 2, false},
                                       {16, "DoubleZigZag", 3, 1, false},
                                       {8, "Movable", 0, 1, true},
                                       {8, "ZigZag", 1, 1, false}};
    constexpr int kCycleNotes = 64;
    std::vector<Modifier> out;
    for (int cycle = 0; cycle * kCycleNotes < kOwnSongNotes; ++cycle) {
        // Each cycle may be a little faster than the last, up to 6.5.
        float hi = std::min(6.5f, 4.5f + 0.25f * static_cast<float>(cycle));
        int from = cycle * kCycleNotes;
        for (const Phase& p : kCycle) {
            out.push_back(
                {p.type, from, from + p.length - 1, p.ambience, p.movable, p.step, 0.02f, 4.0f, hi, "None"});
            from += p.length;
        }
    }
    out.push_back({"CameraShock", 16, kOwnSongNotes - 1, 0, false, 16, 0, 4, 4, "Medium"});
    out.push_back({"CameraShock", 32, kOwnSongNotes - 1, 0, false, kCycleNotes, 0, 4, 4, "Hard"});
    return out;
}

}  // namespace levelgen
