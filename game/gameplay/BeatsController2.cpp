#include "gameplay/BeatsController2.h"

#include <cmath>

#include "core/GameContext.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "gameplay/BeatsController.h"
#include "gameplay/GameplayController.h"
#include "gameplay/HudMessages.h"
#include "meta/settings/PlayerComfort.h"
#include "stage/player/InputHandler.h"
#include "stage/spawn/Note2.h"
#include "stage/spawn/Repeater.h"

ENGINE_REGISTER_COMPONENT(BeatsController2)

namespace {
Ravlune::System::InputHandler* Input() { return GameContext::Get<Ravlune::System::InputHandler>(); }
}  // namespace

void BeatsController2::DeclareFields(engine::FieldList<BeatsController2>& f) {
    f.Add("Tempo", &BeatsController2::Tempo)
        .Add("Offset", &BeatsController2::Offset)
        .Add("DeltaOffset", &BeatsController2::DeltaOffset)
        .Add("AutoSwitchMode", &BeatsController2::AutoSwitchMode);
}

void BeatsController2::Awake() {
    currentIndex_ = 0;
    timeline_.clear();
    for (Note2* n : GetComponentsInChildren<Note2>(true)) timeline_.emplace_back(n);
}

void BeatsController2::OnEnable() {
    if (prepared_) return;
    prepared_ = true;
    auto* gm = GameContext::State();
    currentIndex_ = gm ? gm->BeatController2Index : 0;
    active_ = false;
    hintShown_ = false;
    for (auto& n : timeline_)
        if (n) n->Order += DeltaOffset;
    messages_ = engine::World::FindObjectOfType<MessageView>();
}

float BeatsController2::MusicOffset() {
    auto* a = app();
    auto* controller = a ? a->controller.Get() : nullptr;
    auto* main = controller ? controller->BeatsController.Get() : nullptr;
    return main ? main->MusicOffset() : 0.0f;
}

float BeatsController2::ReleaseTime(const Note2& n) {
    const float beat = BeatDuration();
    return (n.Order + Offset) * beat + MusicOffset() - n.PreparingTime * beat;
}

void BeatsController2::Play() {
    auto* gm = GameContext::State();
    const float resume = gm ? gm->ResumeTime() : 0.0f;
    // The same clock as the main scheduler's: held back by the output's delay like it, or the
    // second timeline's hazards would land off the beat the player calibrated.
    timer_ = resume - Ravlune::Comfort::AudioOffsetSeconds() * GameContext::Run().SpeedScale;
    // Resumed at a later safe line than this timeline's checkpoint: the releases due before it
    // are passed over, not fired all at once.
    if (resume > 0)
        while (currentIndex_ < static_cast<int>(timeline_.size())) {
            Note2* n = timeline_[static_cast<std::size_t>(currentIndex_)].Get();
            if (n && ReleaseTime(*n) >= resume - BeatsController::kCheckpointSlack) break;
            ++currentIndex_;
        }
    if (routine_) StopCoroutine(routine_);
    routine_ = StartCoroutine(Release());
}

void BeatsController2::Stop() {
    if (routine_) StopCoroutine(routine_);
    routine_ = 0;
}

void BeatsController2::Reset() { StartCoroutine(ResetRoutine()); }

void BeatsController2::ReleaseAt(std::size_t index) {
    Note2* n = timeline_[index].Get();
    if (!n) return;
    const float beat = BeatDuration();
    n->Spawn(beat);
    if (auto* r = n->GetComponent<Repeater>()) r->Repeat(beat);
}

// Like the main clock, this one starts with the first physics step after Play, so the two read
// the same time on every step.
engine::Routine BeatsController2::Release() {
    co_await engine::WaitForFixedUpdate();
    while (true) {
        timer_ += static_cast<double>(engine::Time::kFixedDeltaTime) * GameContext::Run().SpeedScale;
        const int count = static_cast<int>(timeline_.size());
        if (currentIndex_ >= count) co_return;
        const auto i = static_cast<std::size_t>(currentIndex_);
        Note2* n = timeline_[i].Get();
        if (!n) {  // a note removed from the scene is passed over
            ++currentIndex_;
            co_await engine::WaitForFixedUpdate();
            continue;
        }
        const float beat = BeatDuration();
        const float release = ReleaseTime(*n);
        if (!hintShown_ && timer_ > static_cast<double>(release - kHintBeats * beat) &&
            ((!active_ && AutoSwitchMode) || n->SwitchOn)) {
            if (auto* m = messages_.Get()) m->SpawnMessage();
            hintShown_ = true;
        }
        if (timer_ > static_cast<double>(release)) {
            if (!active_) {
                active_ = true;
                if (AutoSwitchMode)
                    if (auto* input = Input()) input->VerticalMovement = true;
            }
            if (auto* gm = GameContext::State()) {
                gm->BeatController2Time = release;
                gm->BeatController2Index = currentIndex_;
            }
            ReleaseAt(i);
            ++currentIndex_;
            // A chord: each following note within 0.005 beat of the one before it goes out too.
            while (currentIndex_ < count) {
                const auto k = static_cast<std::size_t>(currentIndex_);
                Note2* prev = timeline_[k - 1].Get();
                Note2* next = timeline_[k].Get();
                if (!prev || !next || std::fabs(next->Order - prev->Order) > kChordBeats) break;
                ReleaseAt(k);
                ++currentIndex_;
            }
        }
        co_await engine::WaitForFixedUpdate();
    }
}

engine::Routine BeatsController2::ResetRoutine() {
    co_await engine::NextFrame();
    active_ = false;
    currentIndex_ = 0;
    hintShown_ = false;
    if (auto* gm = GameContext::State()) {
        gm->BeatController2Index = 0;
        gm->BeatController2Time = 0;
        gm->ModeSwitched = false;
    }
    Stop();
}
