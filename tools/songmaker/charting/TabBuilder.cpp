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

int RoleScore(const MidiNote& n, std::uint32_t ticksPerBar) {
  const bool downbeat = n.tick % ticksPerBar == 0;
  switch (n.role) {
    case Role::Crash: return 6;
    case Role::Kick: return downbeat ? 5 : 4;
    case Role::Snare: return 4;
    case Role::SnareRoll: return n.accent ? 4 : 2;
    case Role::Clap: return 2;
    case Role::HatClosed: return 1;
    case Role::HatOpen: return 2;
    case Role::Tom: return n.accent ? 5 : 2;
    case Role::Bass: return n.accent ? 4 : 1;
    case Role::Chord: return n.accent ? 5 : 1;
    case Role::Pad: return n.accent ? 3 : 0;
    case Role::Lead: return n.accent ? 6 : 2;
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
    case SectionKind::Intro: return rule.budget[0];
    case SectionKind::Verse: return rule.budget[1];
    case SectionKind::Build: {
      const double t = span.bars > 1 ? static_cast<double>(barInSection) / (span.bars - 1) : 1.0;
      return rule.budget[2] + (rule.budget[3] - rule.budget[2]) * t;
    }
    case SectionKind::Drop: return rule.budget[4];
    case SectionKind::Break: return rule.budget[5];
    case SectionKind::Outro: return rule.budget[6];
  }
  return 0;
}

std::map<std::uint32_t, Candidate> Candidates(const Composition& song) {
  std::map<std::uint32_t, Candidate> byTick;
  // per tick, each role counts once (its strongest note), so a chord of four notes is one hit
  std::map<std::pair<std::uint32_t, Role>, int> roleBest;
  for (const Part& part : song.parts) {
    for (const MidiNote& n : part.notes) {
      const int score = RoleScore(n, song.TicksPerBar());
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

bool FarEnough(const std::map<std::uint32_t, double>& chosen, double seconds, double gap) {
  for (const auto& [tick, s] : chosen)
    if (std::fabs(s - seconds) < gap - 1e-9) return false;
  return true;
}

ChartTab BuildTab(const TabRule& rule, const Composition& song, const std::map<std::uint32_t, Candidate>& all,
                  const TempoMap& tempo) {
  ChartTab tab{rule.name, rule.gapSeconds, {}};
  std::map<std::uint32_t, double> chosen;  // tick -> seconds
  double carried = 0.0;
  for (const SectionSpan& span : song.sections) {
    for (int b = 0; b < span.bars; ++b) {
      const std::uint32_t from = span.startTick + static_cast<std::uint32_t>(b) * song.TicksPerBar();
      const std::uint32_t to = from + song.TicksPerBar();
      const double wanted = carried + Budget(rule, span, b);
      const int allowed = static_cast<int>(std::floor(wanted + 1e-9));
      carried = wanted - allowed;
      std::vector<const Candidate*> bar;
      for (auto it = all.lower_bound(from); it != all.end() && it->first < to; ++it)
        if (it->second.score >= rule.minScore) bar.push_back(&it->second);
      std::stable_sort(bar.begin(), bar.end(), [](const Candidate* a, const Candidate* b) { return a->score > b->score; });
      int taken = 0;
      for (const Candidate* c : bar) {
        if (taken >= allowed) break;
        const double seconds = tempo.Seconds(c->tick);
        // only neighbours can be too close; look at the chosen ticks around this one
        std::map<std::uint32_t, double> near;
        auto hi = chosen.lower_bound(c->tick);
        if (hi != chosen.end()) near.insert(*hi);
        if (hi != chosen.begin()) near.insert(*std::prev(hi));
        if (!FarEnough(near, seconds, rule.gapSeconds)) continue;
        chosen[c->tick] = seconds;
        tab.notes.push_back(c->note);
        ++taken;
      }
    }
  }
  std::sort(tab.notes.begin(), tab.notes.end(), [](const ChartNote& a, const ChartNote& b) { return a.tick < b.tick; });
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
