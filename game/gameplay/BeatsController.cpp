/*
 * Feeds notes to the spawner on a clock that advances with physics steps, from an authored
 * timeline or from notes generated for a level. OnEnable and UseLevel may come in either order: in
 * automated mode the later of the two runs PrepareLevel, which generates the notes and then fits
 * them to the avatar's reach. Play sets the clock and starts one of two release coroutines, which
 * share currentIndex_, timer_ and resumeFloor_. Each note is released ahead of its musical time by
 * GetOffset, the seconds its line needs to fall to the beat line. The index is saved in the game
 * state when a routine finishes, and OnEnable starts from the saved value.
 */
#include "gameplay/BeatsController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/GameContext.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/UI.h"
#include "gameplay/GameplayController.h"
#include "level/ContentReader.h"
#include "meta/settings/PlayerComfort.h"
#include "stage/obstacles/BlockKind.h"
#include "stage/player/InputHandler.h"
#include "stage/spawn/SpawnerController.h"

using Ravlune::Utils::BlockInfo;
using Ravlune::Utils::ShockLevelUtils;

ENGINE_REGISTER_COMPONENT(BeatsController)

namespace {
// Each number repeats the value of its ModifierType enumerator, so a change to the enum has to be
// made here too.
constexpr std::array<std::pair<std::string_view, int>, 8> kModifierNames = {{{"None", -1},
                                                                             {"ZigZag", 0},
                                                                             {"Gravity", 1},
                                                                             {"Movable", 2},
                                                                             {"DoubleZigZag", 3},
                                                                             {"DoubleGravity", 4},
                                                                             {"CameraShock", 5},
                                                                             {"Finish", 10}}};
}  // namespace

std::span<const std::pair<std::string_view, int>> engine::EnumNames<BeatsController::ModifierType>::Get() {
    return kModifierNames;
}

void BeatsController::Modifier::DeclareFields(engine::FieldList<Modifier>& f) {
    f.Add("Type", &Modifier::Type)
        .Add("From", &Modifier::From)
        .Add("To", &Modifier::To)
        .Add("Ambience", &Modifier::Ambience)
        .Add("Movable", &Modifier::Movable)
        .Add("Step", &Modifier::Step)
        .Add("ModificationStep", &Modifier::ModificationStep)
        .Add("Min", &Modifier::Min)
        .Add("Max", &Modifier::Max)
        .Add("ShockLevel", &Modifier::ShockLevel);
}

void BeatsController::DeclareFields(engine::FieldList<BeatsController>& f) {
    f.Add("Tempo", &BeatsController::Tempo)
        .Add("Timeline", &BeatsController::Timeline)
        .Add("BeatPosition", &BeatsController::BeatPosition)
        .Add("AutoGetLevelData", &BeatsController::AutoGetLevelData)
        .Add("Modifiers", &BeatsController::Modifiers)
        .Add("AutomationDebug", &BeatsController::AutomationDebug)
        .Add("Offset", &BeatsController::Offset);
}

void BeatsController::Awake() {
    currentIndex_ = 0;
    // The burst is optional: when the resource does not resolve, the prefab stays empty and Update
    // hides the line without it.
    lineBurst_ = engine::Resources::Resolve("LineBurst", {".json"}).empty()
                     ? engine::Prefab{}
                     : engine::Resources::LoadTemplate("LineBurst");
}

void BeatsController::OnEnable() {
    // The setup runs once, because a second pass would multiply the timeline's velocities by 1.25
    // again.
    if (prepared_) return;
    prepared_ = true;
    if (engine::GameObject* debug = engine::World::FindWithTag("Debug"))
        if (debug->GetComponent<engine::UIText>() && !(AutoGetLevelData && AutomationDebug))
            engine::World::Destroy(debug);
    if (auto* gm = GameContext::State()) currentIndex_ = gm->BeatControllerIndex;
    // Has to be settled before the offsets below are computed, since GetOffset measures the fall
    // down to this object's height.
    if (!BeatPosition) BeatPosition = engine::World::FindWithTag("BeatRay");
    PrepareBeatLine();
    offsets_.clear();
    for (auto& n : Timeline) {
        // Scaled in place, so an authored 4 becomes 5 and later code uses Velocity as it stands.
        // Generated notes keep their unscaled Speed, and the factor is applied at each use
        // instead.
        n.Velocity *= 1.25f;
        offsets_.push_back(GetOffset(n.Velocity));
    }
    if (AutoGetLevelData && level_) PrepareLevel();
}

void BeatsController::UseLevel(ContentReader* level) {
    level_ = level;
    // Before OnEnable only the reference is stored, and OnEnable does the generating.
    // levelPrepared_ keeps a repeated call from drawing the random lanes again.
    if (prepared_ && AutoGetLevelData && !levelPrepared_) PrepareLevel();
}

void BeatsController::PrepareLevel() {
    levelPrepared_ = true;
    ContentReader* reader = level_.Get();
    if (reader) {
        // An own song has no chart tempo; its beat is the tempo the analysis heard.
        auto* gm = GameContext::State();
        float tempo =
            gm && gm->CustomLevel && reader->AnalysedTempo() > 0 ? reader->AnalysedTempo() : reader->Tempo();
        // BeatDuration divides by Tempo, so a tempo of zero or less is ignored and the scene's
        // value stays.
        if (tempo > 0) Tempo = tempo;
    }
    // Comes first, as the reach check and the accents both edit the notes made here.
    GenerateNotes(reader ? reader->LevelData().size() : 0);
    if (!reader) return;
    KeepWithinReach(reader->LevelData());
    auto* gm = GameContext::State();
    if (gm && gm->CustomLevel) ShakeOnAccents(reader->LevelData());
}

void BeatsController::ShakeOnAccents(std::span<const Lumetra::ContentReader::NoteData> level) {
    using Ravlune::Utils::ShockLevel;
    // A Finish modifier can leave fewer generated notes than the level has, so only the common
    // part is walked. Levels are only ever raised: a note already at Medium or above keeps its
    // own.
    const std::size_t n = std::min(level.size(), generated_.size());
    for (std::size_t i = 0; i < n; ++i)
        if (level[i].isShake &&
            static_cast<int>(generated_[i].ShockLevel) < static_cast<int>(ShockLevel::Medium))
            generated_[i].ShockLevel = ShockLevel::Medium;
}

void BeatsController::PrepareBeatLine() {
    if (!BeatPosition) return;
    BeatPosition->transform.localScale = {12, 0.025f, 1};
    if (auto* r = BeatPosition->GetComponent<engine::Renderer>()) {
        // Shows the line again after Update has hidden it, which is why a reset calls this too.
        r->SetEnabled(true);
        r->color.a = 0.15f;
    }
}

float BeatsController::BeatLineHeight() const {
    return BeatPosition ? BeatPosition->transform.position().y : -3.5f;
}

float BeatsController::GetOffset(float velocity) const {
    // Distance over speed gives seconds: with the beat line at -3.5 and a velocity of 5, (8.5 +
    // 3.5) / 5 = 2.4. The velocity must be above zero.
    return (kSpawnHeight - BeatLineHeight()) / velocity;
}

// Finds the delay that gives the opening notes time to fall, by looking for the first note whose
// release is not before zero. If that is note 0, no delay is needed; otherwise its time becomes
// the delay. With a fall of 2.4 s and notes at 1, 2 and 3 s, the third is the first to fit (3 -
// 2.4 = 0.6), so the result is 3 and note 0 is released at 1 + 3 - 2.4 = 1.6. If no note fits, the
// result is 0. The second scheduler adds the same delay, which keeps both timelines together.
float BeatsController::MusicOffset() const {
    if (!AutoGetLevelData) return 0;
    ContentReader* reader = level_.Get();
    if (!reader) return 0;
    const auto& level = reader->LevelData();
    std::size_t n = std::min(level.size(), generated_.size());
    for (std::size_t i = 0; i < n; ++i) {
        float t = level[i].timeAppear;
        float d = GetOffset(1.25f * generated_[i].Speed);
        if (t - d >= 0) return i == 0 ? 0.0f : t;
    }
    return 0;
}

void BeatsController::GenerateNotes(std::size_t levelNoteCount) {
    using engine::Random;
    // Notes that no modifier touches keep these defaults: lane 0, type 0 and speed 4.
    generated_.assign(levelNoteCount, AutomatedNoteInfo{});
    // Modifiers apply in list order, and a later one overwrites what an earlier one set on the
    // same note.
    for (const Modifier& m : Modifiers) {
        // Read anew for each modifier, since Finish may have shortened the list. With no notes,
        // `to` is -1 and the range loops do nothing.
        int count = static_cast<int>(generated_.size());
        // A range that does not fit the level is clipped to it (own songs have any length).
        int from = std::max(0, m.From), to = std::min(m.To, count - 1);
        switch (m.Type) {
            case ModifierType::ZigZag:
            case ModifierType::Movable:
            case ModifierType::DoubleZigZag: {
                int c = Random::Range(1, 10);
                // The walk stays in a band around the starting lane: lane 5 with Ambience 2 gives
                // 3 to 7. Near the left edge the band starts at 1, so lane 1 gives 1 to 3.
                int hi = std::min(c + m.Ambience, 9);
                int lo = c - m.Ambience;
                if (lo <= 0) lo = std::clamp(hi - 2 * m.Ambience, 1, 9);
                int dir = Random::Range(0, 100) < 50 ? 1 : -1;
                for (int k = from; k <= to; ++k) {
                    AutomatedNoteInfo& g = generated_[static_cast<std::size_t>(k)];
                    g.SpawnIndex = c;
                    g.TypeIndex = m.Movable ? 1 : 0;
                    g.ModifiedInto = m.Type;
                    // Speed builds on the note before, even one outside this range, and note 0
                    // keeps its default. After a note at speed 4, a ModificationStep of 0.5 with
                    // Min 4 and Max 5 gives 4.5, 5, 5. Min must not exceed Max, as std::clamp
                    // requires.
                    if (k > 0) {
                        g.Speed = generated_[static_cast<std::size_t>(k - 1)].Speed + m.ModificationStep;
                        g.Speed = std::clamp(g.Speed, m.Min, m.Max);
                    }
                    if (m.Type == ModifierType::Movable) c = Random::Range(1, 10);
                    // With the Movable flag set the lane does not step, so a ZigZag range stays in
                    // its starting lane.
                    if (!m.Movable) {
                        int next = c + dir * m.Step;
                        // Turns round before leaving the band. In the band 3 to 7 with Step 1,
                        // going up from 5, the lanes run 5, 6, 7, 6, 5, 4, 3, 4. A Step wider than
                        // the band can still leave it, but the clamp below holds the lane within 1
                        // to 9.
                        if (next <= 0 || next > 9 || next < lo || next > hi) dir = -dir;
                        c = std::clamp(c + dir * m.Step, 1, 9);
                    }
                }
                break;
            }
            case ModifierType::Finish:
                // Cuts the level short: From and To both 40 in a level of 100 notes leaves notes 0
                // to 39. A range, or an index outside the level, is ignored.
                if (m.From == m.To && m.From >= 0 && m.From < count)
                    generated_.erase(generated_.begin() + m.From, generated_.end());
                break;
            case ModifierType::CameraShock:
                // Skipped rather than clipped, because a negative From would otherwise put the
                // shock on note 0.
                if (m.From < 0 || m.From >= count) break;
                if (m.Step == 0) {
                    generated_[static_cast<std::size_t>(m.From)].ShockLevel = m.ShockLevel;
                } else {
                    // Shakes every Step-th note: From 4, To 12 and Step 4 mark notes 4, 8 and 12.
                    // The lower bound of 1 keeps a negative Step from running the index backwards.
                    for (int k = from; k <= to; k += std::max(1, m.Step))
                        generated_[static_cast<std::size_t>(k)].ShockLevel = m.ShockLevel;
                }
                break;
            // None, Gravity and DoubleGravity leave the generated notes as they are.
            default:
                break;
        }
    }
}

std::vector<Ravlune::Automation::Row> BeatsController::ReachRows(
    std::span<const Lumetra::ContentReader::NoteData> level) const {
    // Row i describes generated note i, and KeepWithinReach relies on this when it copies changes
    // back. Speeds carry the same 1.25 factor as at release, so the check sees the real velocity.
    const std::size_t n = std::min(level.size(), generated_.size());
    std::vector<Ravlune::Automation::Row> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        const AutomatedNoteInfo& g = generated_[i];
        // Automated notes are plain or moving blocks; gravity blocks come only from timelines.
        rows[i] = {level[i].timeAppear, 1.25f * g.Speed, g.SpawnIndex,
                   g.ModifiedInto == ModifierType::DoubleZigZag,
                   g.TypeIndex == TypeIndexOf(BlockKind::Moving)};
    }
    return rows;
}

std::size_t BeatsController::KeepWithinReach(std::span<const Lumetra::ContentReader::NoteData> level) {
    std::vector<Ravlune::Automation::Row> rows = ReachRows(level);
    const std::size_t n = rows.size();
    const int moving = TypeIndexOf(BlockKind::Moving);
    // Edits the rows in place and returns the indexes it changed; only those are written back to
    // the notes.
    const auto changed = Ravlune::Automation::KeepWithinReach(rows, Ravlune::Automation::AvatarReach{});
    for (std::size_t i : changed) {
        AutomatedNoteInfo& g = generated_[i];
        g.SpawnIndex = rows[i].lane;
        // A row that lost its mirror becomes a plain ZigZag, so that AutomatedRelease no longer
        // adds the second block.
        if (!rows[i].mirrored && g.ModifiedInto == ModifierType::DoubleZigZag)
            g.ModifiedInto = ModifierType::ZigZag;
        if (!rows[i].moving && g.TypeIndex == moving) g.TypeIndex = TypeIndexOf(BlockKind::Plain);
    }
    if (!changed.empty())
        engine::log::Info("[BeatsController] " + std::to_string(changed.size()) + " of " + std::to_string(n) +
                          " notes moved within the avatar's reach");
    return changed.size();
}

void BeatsController::Play() {
    auto* gm = GameContext::State();
    // The audio offset holds the clock back by the output's delay (real time, so times the speed).
    const float resume = gm ? gm->ResumeTime() : 0.0f;
    // Resuming at 30 s with an audio offset of 0.1 s and a speed scale of 1.5 starts the clock at
    // 29.85.
    timer_ = resume - Ravlune::Comfort::AudioOffsetSeconds() * GameContext::Run().SpeedScale;
    // A revive at the second timeline's later checkpoint: the lines due before it are passed over,
    // not released all at once.
    resumeFloor_ = resume > 0 ? resume - kCheckpointSlack : -INFINITY;
    // Automated mode does its own skipping inside its coroutine, where the music offset is at
    // hand.
    if (!AutoGetLevelData)
        while (currentIndex_ < static_cast<int>(Timeline.size()) &&
               TimelineReleaseTime(static_cast<std::size_t>(currentIndex_)) < resumeFloor_)
            ++currentIndex_;
    routine_ = StartCoroutine(AutoGetLevelData ? AutomatedRelease() : TimelineRelease());
}

float BeatsController::TimelineReleaseTime(std::size_t i) const {
    // At 120 beats per minute a beat lasts 0.5 s, so Order 16 with Offset 0 falls at 8 s, and a
    // fall of 2.4 s puts the release at 5.6 s. offsets_ is filled in OnEnable, which must have
    // run.
    return (Timeline[i].Order + Offset) * BeatDuration() - offsets_[i];
}

void BeatsController::Stop() { StopAllCoroutines(); }

void BeatsController::Reset() { StartCoroutine(ResetRoutine()); }

void BeatsController::AdvanceTimer() {
    // The clock counts song time, so a step moves it by the fixed delta times the run's speed
    // scale.
    timer_ += static_cast<double>(engine::Time::kFixedDeltaTime) * GameContext::Run().SpeedScale;
}

::SpawnerController* BeatsController::Spawner() {
    if (!spawner_) spawner_ = engine::World::FindObjectOfType<::SpawnerController>();
    return spawner_.Get();
}

// The beat clock advances on physics steps only: the routine starts by waiting for the first step
// after Play, so the clock does not run a step ahead of the music that starts with it.
engine::Routine BeatsController::TimelineRelease() {
    co_await engine::WaitForFixedUpdate();
    while (true) {
        AdvanceTimer();
        if (currentIndex_ >= static_cast<int>(Timeline.size())) {
            if (auto* gm = GameContext::State()) gm->BeatControllerIndex = currentIndex_;
            co_return;
        }
        const auto i = static_cast<std::size_t>(currentIndex_);
        const Ravlune::Utils::Note& n = Timeline[i];
        const float release = TimelineReleaseTime(i);
        // At most one note goes out per physics step, so notes due together leave on consecutive
        // steps. The spawner is given the computed release time, not the clock, which is already
        // past it.
        if (timer_ > static_cast<double>(release)) {
            // Without a spawner the note is still counted as released, and the timeline moves on.
            if (auto* s = Spawner())
                s->SpawnAt(-n.Velocity, 0, ShockLevelUtils::ToFloat(n.CameraShock), n.Blocks, release,
                           currentIndex_, i == Timeline.size() - 1);
            ++currentIndex_;
        }
        co_await engine::WaitForFixedUpdate();
    }
}

engine::Routine BeatsController::AutomatedRelease() {
    const float off = MusicOffset();
    ContentReader* reader = level_.Get();
    if (reader)
        while (currentIndex_ < static_cast<int>(std::min(generated_.size(), reader->LevelData().size()))) {
            const auto i = static_cast<std::size_t>(currentIndex_);
            // The same formula as in the loop below; the two must stay alike, or a revive would
            // skip the wrong notes.
            const float release =
                reader->LevelData()[i].timeAppear + off - GetOffset(generated_[i].Speed * 1.25f);
            if (release >= resumeFloor_) break;
            ++currentIndex_;
        }
    co_await engine::WaitForFixedUpdate();
    while (true) {
        AdvanceTimer();
        const int count = static_cast<int>(generated_.size());
        if (currentIndex_ >= count || !reader ||
            currentIndex_ >= static_cast<int>(reader->LevelData().size())) {
            // Saved beyond the last index, so a scheduler that starts from this value with the
            // same notes ends on its first step.
            if (auto* gm = GameContext::State()) gm->BeatControllerIndex = count + 1;
            co_return;
        }
        const auto i = static_cast<std::size_t>(currentIndex_);
        const AutomatedNoteInfo& g = generated_[i];
        std::vector<BlockInfo> blocks;
        blocks.push_back({g.SpawnIndex, g.TypeIndex, g.ForGravityBlock});
        // About 7 times in 100, a note in lane 0 brings a second block in lane 1 or 9.
        if (g.SpawnIndex == 0 && engine::Random::Range(0, 500) <= 34)
            blocks.push_back({engine::Random::Range(0, 2) != 0 ? 9 : 1, g.TypeIndex, g.ForGravityBlock});
        // The partner stands in the mirrored lane: lane 3 is joined by lane 7, and lane 1 by lane
        // 9.
        if (g.ModifiedInto == ModifierType::DoubleZigZag)
            blocks.push_back({10 - g.SpawnIndex, g.TypeIndex, g.ForGravityBlock});
        float release = reader->LevelData()[i].timeAppear + off - GetOffset(g.Speed * 1.25f);
        if (static_cast<double>(release) < timer_) {
            // A note whose fall would have to begin before time zero is passed over without being
            // spawned.
            if (release >= 0)
                if (auto* s = Spawner())
                    s->SpawnAt(-1.25f * g.Speed, 0, ShockLevelUtils::ToFloat(g.ShockLevel), blocks, release,
                               currentIndex_, currentIndex_ >= count - 1);
            ++currentIndex_;
        }
        co_await engine::WaitForFixedUpdate();
    }
}

engine::Routine BeatsController::ResetRoutine() {
    co_await engine::NextFrame();
    // The saved index is cleared along with the local one, as OnEnable would otherwise bring the
    // old position back.
    if (auto* gm = GameContext::State()) gm->BeatControllerIndex = 0;
    currentIndex_ = 0;
    PrepareBeatLine();
    // Comes last because Stop ends all of this component's coroutines, and this routine is one of
    // them.
    Stop();
}

void BeatsController::Update() {
    if (!BeatPosition) return;
    auto* r = BeatPosition->GetComponent<engine::Renderer>();
    // Once the line is hidden nothing more happens here until PrepareBeatLine shows it again, so
    // the burst appears once per hiding.
    if (!r || !r->enabled()) return;
    if (!input_) input_ = engine::World::FindObjectOfType<Ravlune::System::InputHandler>();
    auto* input = input_.Get();
    auto* controller = app() ? app()->controller.Get() : nullptr;
    bool over = controller && controller->IsGameOver;
    // The line goes away when vertical movement is on, which the second scheduler can switch on at
    // its first release, or when the game is over.
    if ((input && input->VerticalMovement) || over) {
        if (lineBurst_) engine::World::Instantiate(lineBurst_, BeatPosition->transform.position());
        r->SetEnabled(false);
    }
}
