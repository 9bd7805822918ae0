#pragma once
// One sound effect of the catalogue: its id ("fx-tap") and its clip.
#include <string>

#include "engine/audio/AudioClip.h"
#include "songs/ClipField.h"

struct Sfx {
    std::string id;
    engine::audio::ClipPtr clip;

    static void DeclareFields(engine::FieldList<Sfx>& f) { f.Add("id", &Sfx::id).Add("clip", &Sfx::clip); }
};
