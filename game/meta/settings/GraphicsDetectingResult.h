#pragma once
// A label that shows the current graphics quality's name in capitals (MEDIUM), once when it starts.
#include "engine/core/World.h"

class GraphicsDetectingResult : public engine::Component {
    ENGINE_COMPONENT(GraphicsDetectingResult)
public:
    void Start() override;
};
