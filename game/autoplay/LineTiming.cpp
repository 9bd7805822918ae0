#include "autoplay/LineTiming.h"

#include <cmath>

#include "audio/AudioController.h"
#include "autoplay/RunRecord.h"
#include "autoplay/SceneLookup.h"
#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "stage/obstacles/SafeLine.h"

ENGINE_REGISTER_COMPONENT(LineTiming)

float LineTiming::MaxAbsError() {
    float m = 0;
    for (auto& s : samples_) m = std::max(m, std::fabs(s.error));
    return m;
}

float LineTiming::MeanError() {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (auto& s : samples_) sum += s.error;
    return static_cast<float>(sum / static_cast<double>(samples_.size()));
}

float LineTiming::MeanAbsError() {
    if (samples_.empty()) return 0;
    double sum = 0;
    for (auto& s : samples_) sum += std::fabs(s.error);
    return static_cast<float>(sum / static_cast<double>(samples_.size()));
}

// Runs after the frame's physics steps, when line positions and the music position describe the same
// moment; the crossing is interpolated between two frames.
void LineTiming::LateUpdate() {
    auto* beats = FindKept(beats_);
    auto* music = AudioController::CurrentMusic();
    if (!beats || !music || !music->IsPlaying()) {
        previous_.clear();
        return;
    }
    const float beatY = beats->BeatLineHeight();
    const float musicNow = music->CurrentPosition();
    const float off = beats->MusicOffset();
    std::unordered_map<engine::Handle, Track> now;
    for (SafeLine* line : engine::World::FindObjectsOfType<SafeLine>()) {
        const float y = line->transform().position().y;
        now[line->handle()] = {y, musicNow};
        auto it = previous_.find(line->handle());
        if (it == previous_.end()) continue;
        Track prev = it->second;
        // The music reads 0 until its scheduled start; a crossing in the frame it starts compares
        // with where it would have been a frame earlier.
        if (prev.music <= 0 && musicNow > 0)
            prev.music = musicNow - engine::Time::DeltaTime() * GameContext::Run().SpeedScale;
        if (prev.y > beatY && y <= beatY && prev.y != y) {
            float f = (prev.y - beatY) / (prev.y - y);
            float crossing = prev.music + f * (musicNow - prev.music);
            float travel = (BeatsController::kSpawnHeight - beatY) / std::fabs(line->Velocity);
            float noteTime = line->TimeStamp + travel - off;
            samples_.push_back({line->Index, crossing - noteTime});
            RunRecord::LineArrived(engine::Time::FrameCount(), line->Index, crossing);
        }
    }
    previous_ = std::move(now);
}
