#pragma once
// The second beat scheduler: releases the free-form notes of a song's second timeline (Note2
// components below its object, in scene order) on its own copy of the beat clock, each
// PreparingTime beats before its beat so its warnings end on it. Notes within 0.005 beat of the
// one before come out together as a chord. Its first release switches vertical movement on,
// announced by the move-around hint two beats earlier; every release is a revive checkpoint.
#include <vector>

#include "engine/core/Ref.h"
#include "frame/AMVC.h"
#include "gameplay/GameplayApplication.h"

class Note2;
class MessageView;

class BeatsController2 : public Ravlune::AMVC::ControllerOf<GameplayApplication> {
    ENGINE_COMPONENT(BeatsController2)
public:
    static constexpr float kChordBeats = 0.005f;
    static constexpr float kHintBeats = 2;

    // Scene data.
    float Tempo = 120;      // beats per minute
    float Offset = 0;       // beats added to every Order when release times are computed
    float DeltaOffset = 0;  // beats added once to every Order when the scheduler starts
    bool AutoSwitchMode = true;

    static void DeclareFields(engine::FieldList<BeatsController2>& f);
    void Awake() override;
    void OnEnable() override;

    void Play();
    void Stop();
    void Reset();

    float BeatDuration() const { return 60.0f / Tempo; }
    int CurrentIndex() const { return currentIndex_; }
    float Timer() const { return static_cast<float>(timer_); }
    bool Active() const { return active_; }
    bool HintShown() const { return hintShown_; }
    const std::vector<engine::Ref<Note2>>& Timeline() const { return timeline_; }
    // A note's time on the clock: its beat less its warning, after the main music delay.
    float ReleaseTime(const Note2& n);

private:
    engine::Routine Release();
    engine::Routine ResetRoutine();
    void ReleaseAt(std::size_t index);
    float MusicOffset();

    std::vector<engine::Ref<Note2>> timeline_;
    int currentIndex_ = 0;
    double timer_ = 0;  // double, like the main clock: the two must not drift apart
    engine::RoutineId routine_ = 0;
    bool active_ = false;
    bool hintShown_ = false;
    bool prepared_ = false;
    engine::Ref<MessageView> messages_;
};
