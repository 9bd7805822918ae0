#pragma once
// Plays a fixed timeline of notes on the stage at a tempo, releasing each note early enough that
// its line reaches the judge line on its beat. It lets the stage run by hand before a song's beat
// scheduler drives it, and loops when `Loop` is set.
#include <vector>

#include "frame/AMVC.h"
#include "stage/spawn/NoteTypes.h"

class RehearsalTimeline : public Ravlune::AMVC::Controller {
    ENGINE_COMPONENT(RehearsalTimeline)
public:
    float Tempo = 120;  // beats per minute
    bool Loop = true;
    float LoopGapBeats = 4;  // silence between two passes
    std::vector<Ravlune::Utils::Note> Timeline;

    static void DeclareFields(engine::FieldList<RehearsalTimeline>& f);
    void Start() override;
    void FixedUpdate() override;
    int Released() const { return released_; }
    // The time a note is released so that its line meets the judge line at its beat.
    float ReleaseTime(const Ravlune::Utils::Note& note, float judgeY) const;

private:
    double clock_ = 0;
    int next_ = 0;
    int released_ = 0;
    double passStart_ = 0;
};
