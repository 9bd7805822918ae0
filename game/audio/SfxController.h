#pragma once
// The effects channel: plays the catalogue's effect clips by id, each once, layered over whatever
// is sounding. It does not follow the sound setting (that is the music's).
#include <string>

#include "engine/core/World.h"

class SfxController : public engine::Component {
    ENGINE_COMPONENT(SfxController)
public:
    // Below the music, so that effects over a loud song do not clip.
    float volume = 0.7f;

    static void DeclareFields(engine::FieldList<SfxController>& f);

    // Plays the clip of `id` once; an unknown id plays nothing.
    void Play(const std::string& id);
    // Plays `id` after `time` seconds of game time; 0 plays on the next frame.
    void PlayDelay(const std::string& id, float time);

private:
    engine::Routine PlayAfter(std::string id, float time);
};
