#pragma once
// Shifts the second-timeline notes on its own object by Ammount beats, once, when it starts: a
// group of authored notes moves in time without editing each one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Note2;

class BeatOffset : public engine::Component {
    ENGINE_COMPONENT(BeatOffset)
public:
    float Ammount = 0;  // beats

    static void DeclareFields(engine::FieldList<BeatOffset>& f);
    void Awake() override;
    void Start() override;

private:
    std::vector<engine::Ref<Note2>> notes_;
};
