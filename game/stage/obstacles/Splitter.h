#pragma once
// The splitter pick-up on a safe line; picking it up clears the line's HasSplitter.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class SafeLine;

class Splitter : public engine::Component {
    ENGINE_COMPONENT(Splitter)
public:
    engine::Ref<SafeLine> Line;
    static void DeclareFields(engine::FieldList<Splitter>& f);
};
