/*
 * Checks level data against the rules of play and returns each breach as a sentence. CheckTimeline
 * walks authored notes once, in order, carrying the latest release, the last arrival and the set
 * of lanes the avatar could be in from row to row. CheckRanges and CheckReleaseOrder do the same
 * service for levels generated from modifiers. The checks share no state and go on after a
 * problem, so one call can report several.
 */
#include "LevelChecks.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "stage/obstacles/BlockKind.h"

namespace levelcheck {
namespace {

std::string At(std::size_t i) { return "note " + std::to_string(i) + ": "; }

// Lanes the row takes: its blocks, and the edge a gravity block falls to (a random edge takes both).
std::bitset<10> Blocked(const Ravlune::Utils::Note& n) {
    // Bit n stands for lane n and bit 0 stays clear. Lanes outside 1..9 are skipped, as set()
    // throws past the last bit; CheckTimeline reports those outside 0..9 itself.
    std::bitset<10> s;
    for (const auto& b : n.Blocks) {
        if (b.SpawnIndex >= 1 && b.SpawnIndex <= 9) s.set(static_cast<std::size_t>(b.SpawnIndex));
        if (BlockKindOf(b.TypeIndex) == BlockKind::Gravity) {
            int d = b.ForGravityBlock.GravityDirection;
            // Direction 1 takes lane 1, 2 takes lane 9, and any other value takes both.
            if (d != 2) s.set(1);
            if (d != 1) s.set(9);
        }
    }
    return s;
}

}  // namespace

std::vector<std::string> CheckTimeline(const std::vector<Ravlune::Utils::Note>& timeline, float tempo,
                                       float offset, double songLength) {
    std::vector<std::string> problems;
    const double beat = 60.0 / tempo;
    double lastRelease = 0, lastArrival = -1e9;
    std::bitset<10> reachable;
    for (int l = 1; l <= 9; ++l) reachable.set(static_cast<std::size_t>(l));
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const auto& n = timeline[i];
        double arrival = (n.Order + offset) * beat;
        // At 120 BPM and speed 4, order 6 arrives at 3 s and travels 12 / 5 = 2.4 s, so it is
        // released at 0.6 s.
        double release = arrival - kTravelHeight / (1.25 * n.Velocity);
        if (i > 0 && n.Order < timeline[i - 1].Order)
            problems.push_back(At(i) + "comes before the note ahead of it");
        if (release < 0) problems.push_back(At(i) + "would be released before the level starts");
        if (release < lastRelease)
            problems.push_back(At(i) + "is released before the note ahead of it and arrives late");
        if (arrival > songLength) problems.push_back(At(i) + "lies after the end of the song");
        if (n.Velocity < 4 || n.Velocity > 7) problems.push_back(At(i) + "speed outside 4..7");
        for (const auto& b : n.Blocks) {
            if (b.SpawnIndex < 0 || b.SpawnIndex > 9) problems.push_back(At(i) + "lane outside 0..9");
            if (!BlockKindOf(b.TypeIndex)) problems.push_back(At(i) + "names no block kind");
        }
        std::bitset<10> blocked = Blocked(n);
        if (blocked.count() > kMaxBlockedLanes) problems.push_back(At(i) + "blocks more than six lanes");
        // A gap of 0.5 s reaches 4 lanes; 0.3 s gives floor(2.4) = 2. The minimum also covers the
        // negative gap of an unsorted note. The first row may be met from any lane.
        int shift = i == 0
                        ? 9
                        : std::max(kMinShift,
                                   static_cast<int>(std::floor((arrival - lastArrival) * kLanesPerSecond)));
        std::bitset<10> next;
        // A lane is kept if it is free and some lane reachable at the row before lies within shift
        // of it.
        for (int l = 1; l <= 9; ++l)
            for (int r = std::max(1, l - shift);
                 r <= std::min(9, l + shift) && !blocked.test(static_cast<std::size_t>(l)); ++r)
                if (reachable.test(static_cast<std::size_t>(r))) next.set(static_cast<std::size_t>(l));
        if (next.none()) {
            problems.push_back(At(i) + "no free lane within reach of the row before");
            next = ~blocked;  // carry on from any free lane, so one fault is reported once
            // The complement also sets bit 0, which is no lane.
            next.reset(0);
        }
        reachable = next;
        // The latest release so far is kept, so an early note does not lower the bar for those
        // after it.
        lastRelease = std::max(lastRelease, release);
        lastArrival = arrival;
    }
    return problems;
}

std::vector<std::string> CheckRanges(const std::vector<BeatsController::Modifier>& modifiers, int noteCount) {
    using Type = BeatsController::ModifierType;
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < modifiers.size(); ++i) {
        const auto& m = modifiers[i];
        std::string at = "modifier " + std::to_string(i) + ": ";
        if (m.From < 0 || m.From > m.To) problems.push_back(at + "range is empty or negative");
        // To is inclusive: with 10 notes the highest valid value is 9.
        if (m.To >= noteCount) problems.push_back(at + "range ends after the last Easy note");
        if (m.Type == Type::Finish && m.From != m.To) problems.push_back(at + "Finish names one note");
        if (m.Type == Type::None) problems.push_back(at + "has no type");
    }
    return problems;
}

std::vector<std::string> CheckReleaseOrder(const std::vector<BeatsController::AutomatedNoteInfo>& generated,
                                           const std::vector<double>& noteTimes) {
    std::vector<std::string> problems;
    double last = -1e9;
    for (std::size_t i = 0; i < generated.size() && i < noteTimes.size(); ++i) {
        float s = generated[i].Speed;
        if (s < 4 || s > 7) problems.push_back(At(i) + "speed outside 4..7");
        double release = noteTimes[i] - kTravelHeight / (1.25 * s);
        // The small tolerance lets equal releases pass despite rounding. Only entries present in
        // both lists are compared.
        if (release < last - 1e-6)
            problems.push_back(At(i) + "is released before the note ahead of it and arrives late");
        last = std::max(last, release);
    }
    return problems;
}

}  // namespace levelcheck
