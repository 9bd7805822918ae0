#pragma once
#include "core/Quality.h"

// Picks the graphics quality a device gets by default, from its graphics memory.
class AutoChooseQuality {
public:
    static Ravlune::Utils::Quality Operate();
    static Ravlune::Utils::Quality ForMemory(int megabytes);
};
