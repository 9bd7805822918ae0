/*
 * Awake collects the notes and Start shifts them, so their Order is final only after Start: Order
 * 8 with Ammount 2 becomes 10.
 */
#include "stage/spawn/BeatOffset.h"

#include "engine/core/World.h"
#include "stage/spawn/Note2.h"

ENGINE_REGISTER_COMPONENT(BeatOffset)

void BeatOffset::DeclareFields(engine::FieldList<BeatOffset>& f) { f.Add("Ammount", &BeatOffset::Ammount); }

void BeatOffset::Awake() {
    notes_.clear();
    for (Note2* n : gameObject()->GetComponents<Note2>()) notes_.emplace_back(n);
}

void BeatOffset::Start() {
    for (auto& n : notes_)
        if (n) n->Order += Ammount;
}
