#include "TimelineAuthor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace levelgen {
namespace {

constexpr double kSpawnHeight = 8.5, kBeatLine = -3.5, kStoredSpeedFactor = 1.25;
constexpr double kReachMargin = 0.1;  // seconds between the start of play and the first release
constexpr double kMinRowGap = 0.25;   // rows closer than this are one row
constexpr double kHitWindow = 0.06;   // a note this close to a crash lands on it
constexpr double kRowsPerMinuteFirst = 56, kRowsPerMinuteRise = 60;

struct Speeds {
    float min, ramp, dropBonus;
};
constexpr Speeds kTutorial{4.0f, 0.75f, 0.25f};
constexpr float kTopSpeed = 7.0f;

// The first song after the tutorial rises from 4 to 5.75 (drops 0.5 more); the last of the
// catalogue from 4.5 to 6.5, its drops up to 7.
Speeds StandardSpeeds(double difficulty) {
    const auto d = static_cast<float>(std::clamp(difficulty, 0.0, 1.0));
    const float min = 4.0f + 0.5f * d;
    return {min, 5.75f + 0.75f * d - min, 0.5f};
}

float RoundQuarter(double v) { return static_cast<float>(std::round(v * 4) / 4); }

// One speed per section, rising through the song and never falling, so each line is released
// after the one before it (a slower line released later would arrive late).
std::vector<float> SectionSpeeds(const SongMusic& music, const Speeds& sp) {
    int withNotes = 0;
    for (const auto& s : music.sections) withNotes += s.HasNotes() ? 1 : 0;
    std::vector<float> speeds;
    float floor = sp.min;
    int rank = 0;
    for (const auto& s : music.sections) {
        double progress = withNotes > 1 ? static_cast<double>(rank) / (withNotes - 1) : 0;
        double v = sp.min + sp.ramp * progress + (s.kind == SectionKind::Drop ? sp.dropBonus : 0);
        floor = std::min(kTopSpeed, std::max(floor, RoundQuarter(v)));
        speeds.push_back(floor);
        rank += s.HasNotes() ? 1 : 0;
    }
    return speeds;
}

bool NearAny(double t, const std::vector<double>& hits) {
    auto it = std::lower_bound(hits.begin(), hits.end(), t - kHitWindow);
    return it != hits.end() && *it <= t + kHitWindow;
}

Block Plain(int lane) { return {lane, BlockType::Plain, 1, 0}; }
Block Moving(int lane) { return {lane, BlockType::Moving, 1, 0}; }
Block Falling(int lane, int direction, float delayBeats) {
    return {lane, BlockType::Gravity, delayBeats, direction};
}

// Whether the k-th of a run of rows is one of a share `share` (0 to 1) of them, spread evenly.
bool Share(int k, double share) {
    share = std::clamp(share, 0.0, 1.0);
    return std::floor((k + 1) * share) > std::floor(k * share);
}

// A triangle walk 0, 1, ..., span, span-1, ..., 0, ... used by stairs.
int Zig(int k, int span) {
    int period = 2 * span;
    int p = k % period;
    return p <= span ? p : period - p;
}

class Author {
public:
    Author(const SongMusic& music, TimelineStyle style, double difficulty)
        : music_(music), style_(style), difficulty_(std::clamp(difficulty, 0.0, 1.0)) {}

    std::vector<TimelineNote> Run() {
        const bool tutorial = style_ == TimelineStyle::Tutorial;
        std::vector<float> speeds = SectionSpeeds(music_, tutorial ? kTutorial : StandardSpeeds(difficulty_));
        const double writtenBeat = 60.0 / WrittenTempo(music_);
        const double keep = KeptShare();
        std::vector<TimelineNote> out;
        for (std::size_t s = 0; s < music_.sections.size(); ++s) {
            const Section& sec = music_.sections[s];
            if (!sec.HasNotes()) continue;
            int k = 0;
            for (int i = sec.firstNote; i <= sec.lastNote; ++i) {
                double t = music_.notes[static_cast<std::size_t>(i)];
                float v = speeds[s];
                if (t - TravelSeconds(v) < kReachMargin) continue;
                if (!out.empty() && t - out.back().row.time < kMinRowGap) continue;
                const double beat = BeatSecondsAt(music_, t);
                bool opener = k == 0 && t - sec.start < beat;
                bool big = opener || NearAny(t, music_.bigHits);
                // A song earlier in the list than its chart's density would put it plays a share
                // of its notes, spread evenly (openers and big hits always), so the work rises
                // down the list.
                if (!tutorial && !big && !Share(considered_++, keep)) continue;
                double beatPos = BeatsAt(music_, t);
                double inBar = std::fmod(beatPos, 4.0);
                bool downbeat = inBar < 0.05 || inBar > 3.95;
                // Bars counted from the section's start: its first bar opens with a shake, so
                // accents fall on the bars after it.
                int bar = static_cast<int>(std::floor((beatPos - BeatsAt(music_, sec.start)) / 4 + 0.01));
                // A gravity block waits one beat of the music, in beats of the written tempo.
                fallDelay_ = static_cast<float>(std::round(beat / writtenBeat * 1000) / 1000);
                TimelineNote n;
                n.order = std::round(t / writtenBeat * 1000) / 1000;
                n.velocity = v;
                n.row.time = t;
                n.shock = Shock(sec.kind, big);
                n.row.blocks = tutorial ? TutorialBlocks(sec.kind, k, downbeat && k > 0, bar)
                                        : StandardBlocks(sec.kind, k, downbeat && k > 0 && !big, bar);
                out.push_back(std::move(n));
                ++k;
            }
            ++sectionCount_[static_cast<int>(sec.kind)];
        }
        std::vector<Row> rows;
        for (const auto& n : out) rows.push_back(n.row);
        if (std::string why = CheckPath(rows); !why.empty())
            throw std::runtime_error("authored timeline: " + why);
        return out;
    }

private:
    // The share of its notes a song plays: at most 56 rows a minute for the first song after the
    // tutorial, rising to 116 for the last.
    double KeptShare() const {
        if (music_.notes.size() < 2) return 1;
        const double minutes = (music_.notes.back() - music_.notes.front()) / 60.0;
        const double perMinute = static_cast<double>(music_.notes.size()) / std::max(minutes, 1e-3);
        return std::min(1.0, (kRowsPerMinuteFirst + kRowsPerMinuteRise * difficulty_) / perMinute);
    }

    std::string Shock(SectionKind kind, bool big) const {
        if (style_ == TimelineStyle::Tutorial) return big && kind == SectionKind::Drop ? "Medium" : "None";
        if (big) return kind == SectionKind::Drop ? "Hard" : "Medium";
        return kind == SectionKind::Drop ? "Slightly" : "None";
    }

    // Mirrors every other section of a kind, so a second verse is not a copy of the first.
    int Mirror(SectionKind kind, int lane) const {
        return sectionCount_[static_cast<int>(kind)] % 2 == 1 ? kLanes + 1 - lane : lane;
    }

    std::vector<Block> TutorialBlocks(SectionKind kind, int k, bool accent, int bar) {
        switch (kind) {
            case SectionKind::Build:
                if (accent && movingLeft_ > 0 && bar % 2 == 1) {
                    --movingLeft_;
                    return {Moving(5)};
                }
                return {Plain(Mirror(kind, 2 + Zig(k, 6)))};  // single stairs across the field
            case SectionKind::Drop: {
                if (accent && gravityLeft_ > 0 && bar % 4 == 2) {
                    --gravityLeft_;
                    return {Falling(5, gravityLeft_ % 2 == 0 ? 1 : 2, fallDelay_)};
                }
                static constexpr int kWalk[] = {5, 3, 7, 5, 2, 8};
                return {Plain(Mirror(kind, kWalk[k % 6]))};
            }
            case SectionKind::Verse: {
                static constexpr int kWalk[] = {3, 7, 5};
                return {Plain(Mirror(kind, kWalk[k % 3]))};
            }
            default:
                return {Plain(Mirror(kind, k % 2 == 0 ? 3 : 7))};  // alternating sides
        }
    }

    std::vector<Block> StandardBlocks(SectionKind kind, int k, bool accent, int bar) {
        switch (kind) {
            case SectionKind::Intro:
            case SectionKind::Outro:
                // Every second row sits in the middle, where a player who has not moved yet
                // stands: the song asks for a move from its first bars.
                if (k % 2 == 0) return {Plain(5)};
                return {Plain(Mirror(kind, k % 4 == 1 ? 3 : 7))};
            case SectionKind::Break:
                return {Plain(k % 2 == 0 ? 4 : 6)};
            case SectionKind::Verse:
                // Later songs turn a share of the verse's rows (their difficulty) into half walls,
                // left and right by turns, each of which moves the player across the middle.
                if (Share(k, difficulty_)) {
                    const bool left = halfWalls_++ % 2 == 0;
                    std::vector<Block> wall;
                    for (int l = left ? 1 : 5; l <= (left ? 5 : kLanes); ++l) wall.push_back(Plain(l));
                    return wall;
                }
                switch (k % 4) {
                    case 0:
                        return {Plain(Mirror(kind, 2)), Plain(Mirror(kind, 3))};  // pair on one side
                    case 1:
                        return {Plain(Mirror(kind, 7)), Plain(Mirror(kind, 8))};  // and on the other
                    case 2:
                        return {Plain(5)};
                    default:
                        return {Plain(4), Plain(5), Plain(6)};  // a bar across the middle
                }
            case SectionKind::Build: {
                if (accent && bar == 1) return {Moving(5)};
                // A three-lane stair walking across and back; it turns before the edge lanes, so
                // an avatar it pushes along always has a corner left. One moving block a build,
                // on its second bar: more of them, sweeping across the stair, left too little
                // room.
                // It moves every second row, so a player it pushes has a row's time to step aside.
                int p = 2 + Zig(k / 2, 4);
                return {Plain(Mirror(kind, p)), Plain(Mirror(kind, p + 1)), Plain(Mirror(kind, p + 2))};
            }
            case SectionKind::Drop: {
                if (k == 0) {
                    gap_ = lastGap_ = 5;
                    gapStep_ = sectionCount_[static_cast<int>(kind)] % 2 == 0 ? 2 : -2;
                }
                if (accent && bar % 2 == 1) {
                    // Two gravity blocks just outside the gap the player stands in (that of the
                    // last wall) fall away from it, each sweeping the lanes on its side.
                    std::vector<Block> pair;
                    if (lastGap_ - 2 >= 1) pair.push_back(Falling(lastGap_ - 2, 1, fallDelay_));
                    if (lastGap_ + 2 <= kLanes) pair.push_back(Falling(lastGap_ + 2, 2, fallDelay_));
                    return pair;
                }
                // A player coming out of the build may stand anywhere, a build's stair may have
                // left it in a corner: the drop opens with a block in the middle and a wide gate
                // (the edge pairs) before its first wall.
                if (k == 0) return {Plain(5)};
                if (k == 1) return {Plain(1), Plain(2), Plain(kLanes - 1), Plain(kLanes)};
                if (k % 2 == 0) {
                    // Between walls an edge pair, or, on a share of the rows that grows with the
                    // song's difficulty, a block in the gap's lane away from the next gap: a step
                    // towards it.
                    const int j = betweenWalls_++;
                    if (Share(j, 1.5 * difficulty_ - 0.25))
                        return {Plain(lastGap_ - (gap_ > lastGap_ ? 1 : -1))};
                    return {Plain(1), Plain(kLanes)};
                }
                std::vector<Block> wall;  // six blocks, a gap of three lanes around gap_
                for (int l = 1; l <= kLanes; ++l)
                    if (std::abs(l - gap_) > 1) wall.push_back(Plain(l));
                lastGap_ = gap_;
                if (gap_ + gapStep_ < 2 || gap_ + gapStep_ > kLanes - 1) gapStep_ = -gapStep_;
                gap_ += gapStep_;
                return wall;
            }
        }
        return {Plain(5)};
    }

    const SongMusic& music_;
    TimelineStyle style_;
    double difficulty_ = 0;
    float fallDelay_ = 1;  // one beat of the music at the row being written
    int sectionCount_[6] = {};
    int movingLeft_ = 1;
    int gravityLeft_ = 3;
    int gap_ = 5;
    int lastGap_ = 5;  // the gap of the wall before, where the player stands
    int halfWalls_ = 0;
    int considered_ = 0;  // notes weighed for keeping so far
    int betweenWalls_ = 0;
    int gapStep_ = 2;
};

}  // namespace

double TravelSeconds(float velocity) { return (kSpawnHeight - kBeatLine) / (kStoredSpeedFactor * velocity); }

double WrittenTempo(const SongMusic& music) { return music.constantTempo ? music.bpm : 60.0; }

std::vector<TimelineNote> AuthorTimeline(const SongMusic& music, TimelineStyle style, double difficulty) {
    return Author(music, style, difficulty).Run();
}

}  // namespace levelgen
