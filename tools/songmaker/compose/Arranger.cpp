/*
 * Lays a plan out bar by bar as note events. The Builder constructor sets up five parts and draws
 * two lead motifs; Build then walks the form, and Bar hands each bar to the drum, bass, harmony
 * and lead writers, which place their notes through Add. Section kind decides who plays and how
 * densely. Motifs and velocity jitter draw from one seeded generator, so adding, removing or
 * reordering a single draw changes the random values that follow it in the song.
 */
#include "compose/Arranger.h"

#include <algorithm>
#include <cmath>

namespace songmaker {
namespace {

// Channels count from 0 here, so this is General MIDI's percussion channel 10. Add also uses it to
// tell drums from pitched parts.
constexpr std::uint8_t kDrumChannel = 9;
constexpr std::uint8_t kCrash = 49;
// Ordered from high to low, so Fill descends as its index grows.
constexpr std::uint8_t kFillToms[] = {50, 48, 45, 43};

// A lead phrase that may span several bars. Notes stay in ascending step order, and Lead relies on
// that when it takes the last element as the end of the phrase.
struct Motif {
    struct Step {
        int step;    // start, in sixteenths from the phrase start
        int length;  // in sixteenths
        int degree;  // before snapping to the chord
    };
    std::vector<Step> notes;
};

// The floor is 1 because MIDI reads a note-on with velocity 0 as a note-off.
std::uint8_t Vel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 1, 127)); }

// The first `steps` steps of a bar pattern, the rest silent (a drum fill takes over there).
std::string Cut(const std::string& pattern, int steps) {
    // The result has 16 steps whatever the input length: a short pattern is padded with rests
    // here, whereas StepAt would repeat it.
    std::string out(16, '.');
    for (int s = 0; s < steps && s < static_cast<int>(pattern.size()); ++s)
        out[static_cast<std::size_t>(s)] = pattern[static_cast<std::size_t>(s)];
    return out;
}

// Patterns wrap, so an 8-step pattern plays twice in a bar, and an empty one is silence. The step
// must not be negative.
char StepAt(const std::string& pattern, int step) {
    if (pattern.empty()) return '.';
    return pattern[static_cast<std::size_t>(step) % pattern.size()];
}

// Note lengths of a step rhythm: a note runs over its '-' holds.
int HoldLength(const std::string& pattern, int step, int limit) {
    // The starting step counts as 1, so "x--." gives 3. The limit keeps the scan from wrapping
    // round to holds at the pattern's start.
    int length = 1;
    while (step + length < limit && StepAt(pattern, step + length) == '-') ++length;
    return length;
}

// A random walk over scale degrees: each 'x' moves up to two degrees from the note before. An
// empty rhythm gives an empty motif, for which Lead writes nothing.
Motif MakeMotif(const std::string& rhythm, Rng& rng, int startDegree) {
    Motif motif;
    const int steps = rhythm.empty() ? 0 : static_cast<int>(rhythm.size());
    int degree = startDegree;
    for (int s = 0; s < steps; ++s) {
        if (rhythm[static_cast<std::size_t>(s)] != 'x') continue;
        int move = rng.Between(-2, 2);
        // Half of the repeated notes become leaps of three degrees, which leaves about one draw in
        // ten standing still.
        if (move == 0 && rng.Chance(50)) move = rng.Chance(50) ? 3 : -3;
        // The range 0 to 9 bounds the walk: a leap of 3 from degree 8 stops at 9, and the next
        // move starts from there.
        degree = std::clamp(degree + move, 0, 9);
        motif.notes.push_back({s, HoldLength(rhythm, s, steps), degree});
    }
    return motif;
}

// Keeps a reference to the plan, which must outlive it. Build appends to the members and never
// clears them, so a Builder serves for one call.
class Builder {
public:
    explicit Builder(const SongPlan& plan) : plan_(plan), rng_(plan.seed) {
        song_.title = plan.title;
        song_.tempoMap.push_back({0, plan.bpm});
        // One sixteenth in ticks; the step positions and note lengths below are multiples of it.
        step_ = song_.ticksPerQuarter / 4;
        drums_ = {"Drums", kDrumChannel, plan.groove.kit, 110, 64, 30, {}};
        bass_ = {"Bass", 0, plan.voices.bass, 105, 64, 20, {}};
        chords_ = {"Chords", 1, plan.voices.chords, 84, 44, 50, {}};
        pad_ = {"Pad", 2, plan.voices.pad, 70, 84, 70, {}};
        lead_ = {"Lead", 3, plan.voices.lead, 96, 64, 55, {}};
        // Motif A must be drawn before B, as both use the same generator. The walks start from
        // degrees 4 and 7, so B tends to begin higher, and it gets its own notes even when it
        // borrows A's rhythm.
        motifA_ = MakeMotif(plan.leadRhythmA, rng_, 4);
        motifB_ = MakeMotif(plan.leadRhythmB.empty() ? plan.leadRhythmA : plan.leadRhythmB, rng_, 7);
    }

    Composition Build() {
        int bar = 0;
        // Starts at an index no section has, so a form without a drop is never lifted.
        std::size_t lastDrop = plan_.form.size();
        for (std::size_t i = 0; i < plan_.form.size(); ++i)
            if (plan_.form[i].first == SectionKind::Drop) lastDrop = i;
        for (std::size_t i = 0; i < plan_.form.size(); ++i) {
            const auto [kind, bars] = plan_.form[i];
            if (i == lastDrop) lift_ = plan_.liftLastDrop;  // the key change stays to the end
            // The half-open range puts the change in one section only. The default of -1 matches
            // none, since bars count from 0.
            if (plan_.tempoChangeBar >= bar && plan_.tempoChangeBar < bar + bars)
                song_.tempoMap.push_back({BarTick(plan_.tempoChangeBar), plan_.tempoChangeBpm});
            SectionSpan span{kind, BarTick(bar), BarTick(bar + bars), bar, bars};
            const bool last = i + 1 == plan_.form.size();
            for (int b = 0; b < bars; ++b) Bar(span, b, last && b == bars - 1);
            song_.sections.push_back(span);
            bar += bars;
        }
        // Ending rings for a bar and a half from the start of the last bar, so its notes stop
        // halfway through this tail.
        song_.endTick = BarTick(bar) + song_.TicksPerBar();  // one bar of tail for the last ring-out
        for (Part* p : {&drums_, &bass_, &chords_, &pad_, &lead_})
            if (!p->notes.empty()) song_.parts.push_back(*p);
        return song_;
    }

private:
    std::uint32_t BarTick(int bar) const { return static_cast<std::uint32_t>(bar) * song_.TicksPerBar(); }

    // Swing delays only the odd sixteenths: with 120 ticks a step and a swing of 0.5, step 3 lands
    // at 420 instead of 360.
    std::uint32_t StepTick(int bar, int step) const {
        std::uint32_t tick = BarTick(bar) + static_cast<std::uint32_t>(step) * step_;
        if (step % 2 == 1) tick += static_cast<std::uint32_t>(std::lround(plan_.groove.swing * step_));
        return tick;
    }

    // Counts from the start of the section, so each section opens on the first chord; no chords at
    // all means the tonic.
    int ChordRoot(int barInSection) const {
        return plan_.chords.empty()
                   ? 0
                   : plan_.chords[static_cast<std::size_t>(barInSection) % plan_.chords.size()];
    }

    int Human(int spread) { return rng_.Between(-spread, spread); }

    // Notes stay in the order written, not in tick order: a bar's whole kick pattern comes before
    // its snare.
    void Add(Part& part, std::uint32_t tick, std::uint32_t length, int note, int velocity, Role role,
             bool accent = false) {
        // Drums are exempt because their note number selects an instrument, not a pitch.
        if (part.channel != kDrumChannel) note += lift_;
        part.notes.push_back(
            {tick, length, static_cast<std::uint8_t>(std::clamp(note, 0, 127)), Vel(velocity), role, accent});
    }

    void Bar(const SectionSpan& span, int b, bool finalBar) {
        const int bar = span.firstBar + b;
        const int root = ChordRoot(b);
        // A section's first bar counts as a change even if the root carries over. With chords 0,
        // 0, 5, 3, bars 0, 2 and 3 are changes.
        const bool chordChange = b == 0 || ChordRoot(b - 1) != root;
        // The ending replaces the whole bar, so no groove or fill runs under the ringing chord.
        if (finalBar) {
            Ending(bar);
            return;
        }
        Drums(span, b, bar);
        Bass(span, b, bar, root, chordChange);
        Harmony(span, b, bar, root, chordChange);
        Lead(span, b, bar, root);
    }

    // --- drums -------------------------------------------------------------------------------
    void Hit(int bar, int step, std::uint8_t note, int velocity, Role role, bool accent = false) {
        // half a step: a swung hit must end before the same drum's next, unswung hit starts
        Add(drums_, StepTick(bar, step), step_ / 2, note, velocity + Human(4), role, accent);
    }

    void Pattern(int bar, const std::string& pattern, std::uint8_t note, int base, Role role,
                 bool evenOnly = false) {
        // Anything but a rest or a hold is a hit, and 'X' adds 18 to the velocity. With evenOnly
        // the odd sixteenths drop out, which thins a busy hat to eighths at most.
        for (int s = 0; s < 16; ++s) {
            const char c = StepAt(pattern, s);
            if (c == '.' || c == '-' || (evenOnly && s % 2 == 1)) continue;
            Hit(bar, s, note, c == 'X' ? base + 18 : base, role);
        }
    }

    void Fill(int bar, int fromStep) {
        for (int s = fromStep, i = 0; s < 16; ++s, ++i) {
            // Spreads the four toms evenly over the fill: from step 12 each sounds once, from step
            // 8 each sounds twice. Loudness climbs by 3 a hit.
            const std::uint8_t tom =
                kFillToms[std::min<std::size_t>(static_cast<std::size_t>(i * 4 / (16 - fromStep)), 3)];
            Hit(bar, s, tom, 86 + 3 * i, Role::Tom, s == fromStep);
        }
    }

    void Drums(const SectionSpan& span, int b, int bar) {
        const DrumGroove& g = plan_.groove;
        const bool lastBar = b == span.bars - 1;
        switch (span.kind) {
            case SectionKind::Intro:
                // A four-bar intro brings in the hat in bars 2 and 3; shorter intros have none.
                if (span.bars >= 4 && b >= span.bars / 2)
                    Pattern(bar, g.hat, g.hatNote, 60, Role::HatClosed, true);
                if (lastBar && span.bars >= 2) Hit(bar, 12, g.snareNote, 90, Role::Snare, true);
                break;
            case SectionKind::Verse:
                if (b == 0) Hit(bar, 0, kCrash, 92, Role::Crash, true);
                Pattern(bar, g.kick, 36, 96, Role::Kick);
                // The cut must match the step where Fill starts, or snare and toms would overlap
                // on the last beat.
                Pattern(bar, lastBar ? Cut(g.snare, 12) : g.snare, g.snareNote, 88, Role::Snare);
                Pattern(bar, g.hat, g.hatNote, 62, Role::HatClosed, true);
                if (lastBar) Fill(bar, 12);
                break;
            case SectionKind::Build: {
                Pattern(bar, "x...x...x...x...", 36, 90, Role::Kick);
                // The roll tightens from quarters to eighths to sixteenths: in eight bars, bars 0
                // to 3, 4 to 6, and 7. A one-bar build goes straight to sixteenths.
                const int every = b < span.bars / 2 ? 4 : (b < span.bars - 1 ? 2 : 1);
                // The base climbs with the bar: in an eight-bar build it is 50 in bar 0, 80 in bar
                // 4 and 102 in bar 7. Each step adds 2 more, and Vel caps what passes 127.
                const int rise = 50 + 60 * (b * 16) / std::max(1, span.bars * 16);
                for (int s = 0; s < 16; s += every) {
                    if (lastBar && s >= 14) break;  // a breath before the drop
                    Hit(bar, s, g.snareNote, rise + s * 2, Role::SnareRoll, s == 0 && every != 4);
                }
                break;
            }
            case SectionKind::Drop:
                if (b % 8 == 0) Hit(bar, 0, kCrash, 110, Role::Crash, true);
                Pattern(bar, g.kick, 36, 104, Role::Kick);
                // Only drops of at least eight bars give up their last half bar to a fill; the
                // condition must stay the same as the one guarding Fill below.
                Pattern(bar, lastBar && span.bars >= 8 ? Cut(g.snare, 8) : g.snare, g.snareNote, 96,
                        Role::Snare);
                Pattern(bar, g.clap, 39, 84, Role::Clap);
                Pattern(bar, g.hat, g.hatNote, 70, Role::HatClosed);
                Pattern(bar, g.openHat, 46, 72, Role::HatOpen);
                if (lastBar && span.bars >= 8) Fill(bar, 8);
                break;
            case SectionKind::Break:
                // A break has no drums until this pick-up in its last bar.
                if (lastBar) Pattern(bar, "........x.x.xxxx", g.snareNote, 70, Role::SnareRoll);
                break;
            case SectionKind::Outro:
                if (b == 0) Hit(bar, 0, kCrash, 96, Role::Crash, true);
                if (b < span.bars / 2) {
                    Pattern(bar, g.kick, 36, 88, Role::Kick);
                    Pattern(bar, g.hat, g.hatNote, 56, Role::HatClosed, true);
                }
                break;
        }
    }

    // --- bass --------------------------------------------------------------------------------
    void Bass(const SectionSpan& span, int b, int bar, int root, bool chordChange) {
        const int rootNote = ScaleNote(plan_.tonic + 12 * plan_.voices.bassOctave, plan_.scale, root);
        switch (span.kind) {
            case SectionKind::Intro:
                if (span.bars >= 8 && b >= span.bars / 2)
                    Add(bass_, BarTick(bar), song_.TicksPerBar() - step_, rootNote, 78, Role::Bass,
                        chordChange);
                break;
            case SectionKind::Break:
            case SectionKind::Outro:
                Add(bass_, BarTick(bar), song_.TicksPerBar() - step_, rootNote, 80, Role::Bass, chordChange);
                break;
            case SectionKind::Build:
                // Stopping 20 ticks short of two steps ends each repeated note before the same
                // pitch starts again.
                for (int s = 0; s < 16; s += 2)
                    Add(bass_, StepTick(bar, s), step_ * 2 - 20, rootNote, 80 + b * 4, Role::Bass, s == 0);
                break;
            case SectionKind::Verse:
            case SectionKind::Drop: {
                const bool drop = span.kind == SectionKind::Drop;
                for (int s = 0; s < 16; ++s) {
                    const char c = StepAt(plan_.bassRhythm, s);
                    // The verse plays only the bass notes that start on even steps, so one rhythm
                    // serves as a sparser version of the drop's.
                    if (c == '.' || c == '-' || (!drop && s % 2 == 1)) continue;
                    int note = rootNote;
                    if (c == 'o') note += 12;
                    // Four degrees up stays in the scale, so the interval can vary: on root 6 in
                    // major it is 6 semitones, not 7.
                    if (c == 'f')
                        note = ScaleNote(plan_.tonic + 12 * plan_.voices.bassOctave, plan_.scale, root + 4);
                    const int length = HoldLength(plan_.bassRhythm, s, 16);
                    Add(bass_, StepTick(bar, s), static_cast<std::uint32_t>(length) * step_ - 20, note,
                        (drop ? 100 : 88) + (s == 0 ? 10 : 0) + Human(5), Role::Bass, s == 0 && chordChange);
                }
                break;
            }
        }
    }

    // --- chords and pad ------------------------------------------------------------------------
    std::vector<int> ChordTones(int root, int size) const {
        const int base = plan_.tonic + 12 * plan_.voices.chordOctave;
        if (!plan_.voices.powerChords) return ChordNotes(base, plan_.scale, root, size);
        const int note = ScaleNote(base, plan_.scale, root);
        // Fixed semitone intervals, so the fifth is perfect on every root; the requested chord
        // size does not apply here.
        return {note, note + 7, note + 12};
    }

    void Chord(Part& part, std::uint32_t tick, std::uint32_t length, int root, int velocity, Role role,
               bool accent, int size) {
        const auto notes = ChordTones(root, size);
        // Each further tone is 3 softer than the last, and only the first carries the accent, so a
        // chord yields one accent at most.
        for (std::size_t i = 0; i < notes.size(); ++i)
            Add(part, tick, length, notes[i], velocity - static_cast<int>(i) * 3, role, accent && i == 0);
    }

    void Harmony(const SectionSpan& span, int b, int bar, int root, bool chordChange) {
        const std::uint32_t barTicks = song_.TicksPerBar();
        const int size = plan_.voices.chordSize;
        // 255 lies outside the MIDI program range of 0 to 127 and marks a song without a pad.
        const bool hasPad = plan_.voices.pad != 255;
        auto padBar = [&](int velocity) {
            if (hasPad)
                Chord(pad_, BarTick(bar), barTicks - 10, root, velocity, Role::Pad, chordChange, size);
        };
        switch (span.kind) {
            case SectionKind::Intro:
                Chord(chords_, BarTick(bar), barTicks - step_, root, 70, Role::Chord, chordChange, size);
                padBar(60);
                return;
            case SectionKind::Break:
                padBar(72);
                return;
            case SectionKind::Outro:
                Chord(chords_, BarTick(bar), barTicks - step_, root, 68, Role::Chord, chordChange, size);
                padBar(58);
                return;
            case SectionKind::Verse:
            case SectionKind::Build:
            case SectionKind::Drop:
                break;
        }
        // In a drop the chords get louder while the pad is softer than in a build; verses have no
        // pad.
        const int velocity = span.kind == SectionKind::Drop ? 88 : 74;
        if (span.kind != SectionKind::Verse) padBar(span.kind == SectionKind::Drop ? 56 : 62);
        switch (plan_.chordKind) {
            case ChordKind::Sustain:
                Chord(chords_, BarTick(bar), barTicks - step_, root, velocity, Role::Chord, chordChange,
                      size);
                break;
            case ChordKind::Stabs:
                for (int s = 0; s < 16; ++s) {
                    if (StepAt(plan_.chordRhythm, s) != 'x') continue;
                    const int length = HoldLength(plan_.chordRhythm, s, 16);
                    Chord(chords_, StepTick(bar, s), static_cast<std::uint32_t>(length) * step_ - 30, root,
                          velocity + Human(4), Role::Chord, s == 0 && chordChange, size);
                }
                break;
            case ChordKind::Arpeggio: {
                const auto notes = ChordTones(root, size);
                int k = 0;
                for (int s = 0; s < 16; ++s) {
                    if (StepAt(plan_.chordRhythm, s) != 'x') continue;
                    // Alternate passes through the chord go up an octave: with three tones, hits 0
                    // to 2 are low, 3 to 5 high, 6 to 8 low again. k counts hits, so rests skip no
                    // tone, and it restarts each bar.
                    const int up = (k / static_cast<int>(notes.size())) % 2;
                    const int note = notes[static_cast<std::size_t>(k) % notes.size()] + 12 * up;
                    Add(chords_, StepTick(bar, s), step_ * 2, note,
                        velocity - 8 + (s % 4 == 0 ? 8 : 0) + Human(4), Role::Chord, s == 0 && chordChange);
                    ++k;
                }
                break;
            }
        }
    }

    // --- lead ----------------------------------------------------------------------------------
    void Lead(const SectionSpan& span, int b, int bar, int root) {
        const Motif* motif = nullptr;
        int velocity = 96;
        switch (span.kind) {
            case SectionKind::Verse:
                motif = &motifA_;
                velocity = 90;
                break;
            case SectionKind::Drop:
                motif = &motifB_;
                velocity = 104;
                break;
            case SectionKind::Break:
                motif = &motifA_;
                velocity = 78;
                break;
            default:
                return;
        }
        if (span.kind == SectionKind::Verse && b == span.bars - 1) return;  // leave room for the fill
        // Even bars play the motif's first 16 steps and odd bars its second 16, so a one-bar
        // rhythm leaves odd bars silent.
        const int phraseBar = b % 2;
        const bool answer = (b / 2) % 2 == 1;  // every second phrase ends elsewhere, so it answers the first
        // This lift counts scale degrees; the member lift_ counts semitones and is added later, in
        // Add.
        const int lift = (b / 2) % 4 == 2 ? 2 : 0;  // the third phrase of four sits a third higher
        const int leadTonic = plan_.tonic + 12 * plan_.voices.leadOctave;
        for (std::size_t i = 0; i < motif->notes.size(); ++i) {
            const Motif::Step& n = motif->notes[i];
            if (n.step / 16 != phraseBar) continue;
            int degree = n.degree + lift;
            const bool lastOfPhrase = i + 1 == motif->notes.size();
            if (lastOfPhrase && answer) degree = 7;  // resolve to the tonic an octave up
            if (n.step % 8 == 0 || lastOfPhrase) {
                // strong steps sit on a chord tone of the bar's chord
                int best = degree;
                // Searches outwards and tries the lower neighbour first: over root 0, degree 5
                // becomes 4 and degree 6 becomes 7. This also applies to an answer's final 7,
                // which over root 4 becomes 6.
                for (int d = 0; d <= 3; ++d) {
                    if (IsChordTone(degree - d, root)) {
                        best = degree - d;
                        break;
                    }
                    if (IsChordTone(degree + d, root)) {
                        best = degree + d;
                        break;
                    }
                }
                degree = best;
            }
            const int step = n.step % 16;
            // Holds stop at the bar line, so a note does not ring into the next bar's chord: four
            // steps from step 14 are cut to two.
            const std::uint32_t length =
                static_cast<std::uint32_t>(std::min(n.length, 16 - step)) * step_ - 20;
            Add(lead_, StepTick(bar, step), length, ScaleNote(leadTonic, plan_.scale, degree),
                velocity + (step % 4 == 0 ? 6 : 0) + Human(5), Role::Lead, i == 0 && phraseBar == 0);
        }
    }

    void Ending(int bar) {
        const std::uint32_t ring = song_.TicksPerBar() + song_.TicksPerBar() / 2;
        // Takes the progression's first chord, wherever the final bar falls in the cycle.
        const int root = plan_.chords.empty() ? 0 : plan_.chords.front();
        Hit(bar, 0, kCrash, 108, Role::Crash, true);
        Hit(bar, 0, 36, 108, Role::Kick);
        Add(bass_, BarTick(bar), ring,
            ScaleNote(plan_.tonic + 12 * plan_.voices.bassOctave, plan_.scale, root), 96, Role::Bass, true);
        Chord(chords_, BarTick(bar), ring, root, 84, Role::Chord, true, plan_.voices.chordSize);
        if (plan_.voices.pad != 255)
            Chord(pad_, BarTick(bar), ring, root, 66, Role::Pad, true, plan_.voices.chordSize);
    }

    const SongPlan& plan_;
    // Shared by the motifs and all velocity jitter; the order of calls is part of the result.
    Rng rng_;
    Composition song_;
    std::uint32_t step_ = 120;
    Part drums_, bass_, chords_, pad_, lead_;
    Motif motifA_, motifB_;
    int lift_ = 0;  // semitones every pitched part is raised by, from the last drop on
};

}  // namespace

// Build returns by value, so nothing in the result depends on the temporary Builder.
Composition Arrange(const SongPlan& plan) { return Builder(plan).Build(); }

}  // namespace songmaker
