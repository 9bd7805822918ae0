/*
 * Releases the note on its own object again from a coroutine, with the beat length fixed at the
 * call to Repeat.
 */
#include "stage/spawn/Repeater.h"

#include "core/GameContext.h"
#include "engine/core/World.h"
#include "stage/spawn/Note2.h"

ENGINE_REGISTER_COMPONENT(Repeater)

void Repeater::DeclareFields(engine::FieldList<Repeater>& f) {
    f.Add("RepeatNumber", &Repeater::RepeatNumber).Add("Delta", &Repeater::Delta);
}

void Repeater::Awake() { note_ = GetComponent<Note2>(); }

void Repeater::Repeat(float beatDuration) {
    if (RepeatNumber > 0 && note_) StartCoroutine(Repeats(beatDuration));
}

engine::Routine Repeater::Repeats(float beatDuration) {
    for (int i = 0; i < RepeatNumber; ++i) {
        // Read anew for each repeat, so a speed change affects those still to come: Delta 0.5 at
        // scale 2 waits 0.25 s.
        float wait = Delta / GameContext::Run().SpeedScale;
        // Repeats at no interval would all land in one frame; one frame apart at the least.
        if (wait > 0)
            co_await engine::WaitForSeconds(wait);
        else
            co_await engine::NextFrame();
        // The note may have been destroyed during the wait.
        if (!note_) co_return;
        note_->Spawn(beatDuration);
    }
}
