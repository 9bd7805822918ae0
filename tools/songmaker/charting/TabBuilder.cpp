#include "charting/TabBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "midi/TempoMap.h"

namespace songmaker {
namespace {

struct Candidate {
    std::uint32_t tick = 0;
    int score = 0;
    int bestRoleScore = -1;
    ChartNote note;
};

// General MIDI voices whose notes fade in rather than strike (bowed strings and ensembles, choirs,
// flutes and pipes, pads): a player hears no hit where they start.
bool SwellsIn(const Part& part) {
    const int p = part.program;
    return part.channel != 9 &&
           ((p >= 40 && p <= 44) || (p >= 48 && p <= 54) || (p >= 72 && p <= 79) || (p >= 88 && p <= 95));
}

int RoleScore(const MidiNote& n, std::uint32_t ticksPerBar) {
    const bool downbeat = n.tick % ticksPerBar == 0;
    // A pad swells in and a bass note held for a bar hums: neither is heard as a hit, so in an
    // intro, break or outro, where nothing else strikes, a note on them would land on silence.
    const bool held = n.duration >= ticksPerBar / 2;
    switch (n.role) {
        case Role::Crash:
            return 6;
        case Role::Kick:
            return downbeat ? 5 : 4;
        case Role::Snare:
            return 4;
        case Role::SnareRoll:
            return n.accent ? 4 : 2;
        case Role::Clap:
            return 2;
        case Role::HatClosed:
            return 1;
        case Role::HatOpen:
            return 2;
        case Role::Tom:
            return n.accent ? 5 : 2;
        case Role::Bass:
            if (held) return 0;
            return n.accent ? 4 : 1;
        case Role::Chord:
            return n.accent ? 5 : 1;
        case Role::Pad:
            return 0;
        case Role::Lead:
            return n.accent ? 6 : 2;
    }
    return 0;
}

struct TabRule {
    const char* name;
    double gapSeconds;
    int minScore;
    // notes per bar for Intro, Verse, Build (start), Build (end), Drop, Break, Outro
    std::array<double, 7> budget;
};

constexpr std::array<TabRule, 5> kRules{{
    {"SupperEasy", 0.8, 5, {0.5, 1, 1, 2, 2, 0.5, 0.5}},
    {"Easy", 0.3, 3, {1, 2, 2, 4, 4, 1, 1.5}},
    {"Medium", 0.2, 2, {2, 4, 4, 8, 6, 2, 2}},
    {"Hard", 0.14, 2, {4, 6, 6, 10, 8, 4, 3}},
    {"Expert", 0.1, 1, {8, 10, 10, 16, 16, 6, 4}},
}};

double Budget(const TabRule& rule, const SectionSpan& span, int barInSection) {
    switch (span.kind) {
        case SectionKind::Intro:
            return rule.budget[0];
        case SectionKind::Verse:
            return rule.budget[1];
        case SectionKind::Build: {
            const double t = span.bars > 1 ? static_cast<double>(barInSection) / (span.bars - 1) : 1.0;
            return rule.budget[2] + (rule.budget[3] - rule.budget[2]) * t;
        }
        case SectionKind::Drop:
            return rule.budget[4];
        case SectionKind::Break:
            return rule.budget[5];
        case SectionKind::Outro:
            return rule.budget[6];
    }
    return 0;
}

std::map<std::uint32_t, Candidate> Candidates(const Composition& song) {
    std::map<std::uint32_t, Candidate> byTick;
    // per tick, each role counts once (its strongest note), so a chord of four notes is one hit
    std::map<std::pair<std::uint32_t, Role>, int> roleBest;
    for (const Part& part : song.parts) {
        for (const MidiNote& n : part.notes) {
            const int score = SwellsIn(part) ? 0 : RoleScore(n, song.TicksPerBar());
            Candidate& c = byTick[n.tick];
            c.tick = n.tick;
            int& best = roleBest[{n.tick, n.role}];
            if (score > best) {
                c.score += score - best;
                best = score;
            }
            if (score > c.bestRoleScore) {
                c.bestRoleScore = score;
                c.note = {n.tick, n.duration, n.note, n.velocity, part.channel};
            }
        }
    }
    return byTick;
}

ChartTab BuildTab(const TabRule& rule, const Composition& song, const std::map<std::uint32_t, Candidate>& all,
                  const TempoMap& tempo) {
    // Each bar gets its budget; then the strongest hits of the whole song are placed first, so a
    // weak off-beat at the end of one bar can never crowd out the next bar's downbeat.
    struct Slot {
        const Candidate* candidate;
        std::size_t bar;
    };
    std::vector<int> allowed;
    std::vector<Slot> slots;
    double carried = 0.0;
    for (const SectionSpan& span : song.sections) {
        for (int b = 0; b < span.bars; ++b) {
            const std::uint32_t from = span.startTick + static_cast<std::uint32_t>(b) * song.TicksPerBar();
            const double wanted = carried + Budget(rule, span, b);
            allowed.push_back(static_cast<int>(std::floor(wanted + 1e-9)));
            carried = wanted - allowed.back();
            for (auto it = all.lower_bound(from); it != all.end() && it->first < from + song.TicksPerBar();
                 ++it)
                if (it->second.score >= rule.minScore) slots.push_back({&it->second, allowed.size() - 1});
        }
    }
    std::stable_sort(slots.begin(), slots.end(),
                     [](const Slot& a, const Slot& b) { return a.candidate->score > b.candidate->score; });

    ChartTab tab{rule.name, rule.gapSeconds, {}};
    std::vector<int> taken(allowed.size(), 0);
    std::map<std::uint32_t, double> chosen;  // tick -> seconds
    for (const Slot& slot : slots) {
        if (taken[slot.bar] >= allowed[slot.bar]) continue;
        const Candidate* c = slot.candidate;
        const double seconds = tempo.Seconds(c->tick);
        // only the chosen neighbours on either side can be too close
        auto next = chosen.lower_bound(c->tick);
        if (next != chosen.end() && next->second - seconds < rule.gapSeconds - 1e-9) continue;
        if (next != chosen.begin() && seconds - std::prev(next)->second < rule.gapSeconds - 1e-9) continue;
        chosen[c->tick] = seconds;
        tab.notes.push_back(c->note);
        ++taken[slot.bar];
    }
    std::sort(tab.notes.begin(), tab.notes.end(),
              [](const ChartNote& a, const ChartNote& b) { return a.tick < b.tick; });
    return tab;
}

}  // namespace

std::vector<ChartTab> BuildTabs(const Composition& song) {
    const TempoMap tempo(song.ticksPerQuarter, song.tempoMap);
    const auto all = Candidates(song);
    std::vector<ChartTab> tabs;
    for (const TabRule& rule : kRules) tabs.push_back(BuildTab(rule, song, all, tempo));
    return tabs;
}

}  // namespace songmaker
