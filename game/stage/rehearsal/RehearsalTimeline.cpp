/*
 * Walks a note list against its own physics-step clock and hands each due note to the stage's
 * spawner. Start publishes the beat length to the run, and FixedUpdate uses ReleaseTime to decide
 * when the note at `next_` is due, measured from `passStart_`.
 */
#include "stage/rehearsal/RehearsalTimeline.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "stage/Stage.h"
#include "stage/spawn/SpawnerController.h"

ENGINE_REGISTER_COMPONENT(RehearsalTimeline)

namespace {
constexpr float kSpeedBoost = 1.25f;  // the scheduler speeds every note's line up by this
}

void RehearsalTimeline::DeclareFields(engine::FieldList<RehearsalTimeline>& f) {
    f.Add("Tempo", &RehearsalTimeline::Tempo)
        .Add("Loop", &RehearsalTimeline::Loop)
        .Add("LoopGapBeats", &RehearsalTimeline::LoopGapBeats)
        .Add("Timeline", &RehearsalTimeline::Timeline);
}

void RehearsalTimeline::Start() {
    if (RunEvents* run = Stage::Run()) run->SetSecondsPerBeat(Tempo > 0 ? 60.0f / Tempo : 0.5f);
}

// With tempo 120, Order 8 falls at 4 s; Velocity 4 at speed scale 1 gives speed 5, so a 10-unit
// drop takes 2 s and the release is at 2 s. Early notes can get a negative time and go out on the
// first step.
float RehearsalTimeline::ReleaseTime(const Ravlune::Utils::Note& note, float judgeY) const {
    float beat = Tempo > 0 ? 60.0f / Tempo : 0.5f;
    float speed = std::fabs(note.Velocity) * kSpeedBoost * GameContext::Run().SpeedScale;
    float travel = speed > 0 ? (SpawnerController::kSpawnHeight - judgeY) / speed : 0;
    return note.Order * beat - travel;
}

void RehearsalTimeline::FixedUpdate() {
    if (Timeline.empty()) return;
    RunEvents* run = Stage::Run();
    SpawnerController* spawner = run ? run->Spawner() : nullptr;
    if (!spawner) return;
    clock_ += engine::Time::FixedDeltaTime();
    const float judgeY = run->BeatLinePoint().y;
    const float beat = Tempo > 0 ? 60.0f / Tempo : 0.5f;
    while (next_ < static_cast<int>(Timeline.size())) {
        const auto& n = Timeline[static_cast<std::size_t>(next_)];
        float release = ReleaseTime(n, judgeY);
        // Stops at the first note not yet due, so Timeline must be sorted by release time.
        if (clock_ - passStart_ < release) break;
        bool last = next_ + 1 == static_cast<int>(Timeline.size());
        spawner->SpawnAt(-n.Velocity * kSpeedBoost, 0,
                         Ravlune::Utils::ShockLevelUtils::ToFloat(n.CameraShock), n.Blocks,
                         static_cast<float>(clock_), next_, last && !Loop);
        ++next_;
        ++released_;
    }
    if (next_ >= static_cast<int>(Timeline.size()) && Loop) {
        // Advances from the old pass start, not from the clock, so step rounding does not build
        // up. A last Order of 16 with a gap of 4 at 0.5 s per beat adds 10 s.
        passStart_ += (Timeline.back().Order + LoopGapBeats) * beat;
        next_ = 0;
    }
}
