#pragma once
// Plays the note on its own object again: after the note is released, RepeatNumber more times,
// Delta / speed scale seconds apart. Each repeat is a full release of the note (its spawners with
// their warnings), so a repeated ring or laser comes Delta seconds after the one before.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Note2;

class Repeater : public engine::Component {
    ENGINE_COMPONENT(Repeater)
public:
    int RepeatNumber = 0;
    float Delta = 0.5f;  // seconds at speed scale 1

    static void DeclareFields(engine::FieldList<Repeater>& f);
    void Awake() override;

    // Starts the repeats of a note just released with this beat length (seconds per beat).
    void Repeat(float beatDuration);

private:
    engine::Routine Repeats(float beatDuration);
    engine::Ref<Note2> note_;
};
