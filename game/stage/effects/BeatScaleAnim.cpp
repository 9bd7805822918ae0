/*
 * Beat fires the animator's trigger at once and, when asked to loop, starts a routine that repeats
 * it.
 */
#include "stage/effects/BeatScaleAnim.h"

#include "engine/core/World.h"
#include "stage/anim/Animator.h"

ENGINE_REGISTER_COMPONENT(BeatScaleAnim)

void BeatScaleAnim::DeclareFields(engine::FieldList<BeatScaleAnim>& f) {
    f.Add("Delta", &BeatScaleAnim::Delta).Add("BeatOnStart", &BeatScaleAnim::BeatOnStart);
}

void BeatScaleAnim::Start() {
    if (BeatOnStart) Beat(true);
}

void BeatScaleAnim::Beat(bool loop) {
    // The animator is looked up at each beat, and a beat without one is simply skipped.
    if (auto* a = GetComponent<Animator>()) a->SetTrigger("Beat");
    if (loop) StartCoroutine(Loop());
}

// Waits before it triggers, because Beat has already given the first pulse; with Delta 0.5 the
// next ones come at 0.5 and 1 second.
engine::Routine BeatScaleAnim::Loop() {
    for (;;) {
        // A zero interval would fire without end inside one frame; one frame is the floor.
        if (Delta > 0)
            co_await engine::WaitForSeconds(Delta);
        else
            co_await engine::NextFrame();
        if (auto* a = GetComponent<Animator>()) a->SetTrigger("Beat");
    }
}
