/*
 * Turns the graphics memory figure into a default quality and logs both.
 */
#include "meta/settings/AutoChooseQuality.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "meta/settings/GraphicsMemory.h"

using Ravlune::Utils::Quality;

// Each bound belongs to the higher quality: 1023 gives Low, 1024 to 1535 Medium, 1536 High.
Quality AutoChooseQuality::ForMemory(int mb) {
    if (mb < 1024) return Quality::Low;
    if (mb >= 1536) return Quality::High;
    return Quality::Medium;
}

Quality AutoChooseQuality::Operate() {
    int mb = Ravlune::Graphics::GraphicsMemoryMegabytes();
    Quality q = ForMemory(mb);
    engine::log::Info(
        fmt::format("This device has {0} graphics memory -> {1}", mb, Ravlune::Utils::QualityName(q)));
    return q;
}
