#pragma once
// A label that shows, when it starts, the title of what is being played: "Tutorial" in the
// tutorial, the file name of the player's own song, or the name of the catalogue's current song.
#include "engine/core/World.h"

class TitleBinding : public engine::Component {
    ENGINE_COMPONENT(TitleBinding)
public:
    bool CustomSong = false;

    static void DeclareFields(engine::FieldList<TitleBinding>& f) {
        f.Add("CustomSong", &TitleBinding::CustomSong);
    }
    void Start() override;
};
