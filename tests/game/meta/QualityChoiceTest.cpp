// The quality a device gets from its graphics memory, at the edges of each band.
#include <gtest/gtest.h>

#include "engine/core/Platform.h"
#include "meta/settings/AutoChooseQuality.h"
#include "meta/settings/GraphicsMemory.h"

using Ravlune::Utils::Quality;

// Below 1024 MB is low, 1024 to 1535 medium, and 1536 or more high; each edge is tested with the
// value just under it.
TEST(AutoChooseQuality, TheBandEdgesChooseTheQuality) {
    struct Case {
        int megabytes;
        Quality expected;
    } cases[] = {
        {0, Quality::Low},       {512, Quality::Low},   {1023, Quality::Low},  {1024, Quality::Medium},
        {1535, Quality::Medium}, {1536, Quality::High}, {2048, Quality::High}, {8192, Quality::High},
    };
    engine::Platform::SetHeadless(true);  // no driver to ask: the platform's figure decides
    // The figure is shared by the whole process, so it is put back at the end. The checks in
    // between are EXPECTs, which do not return early and skip that.
    const int before = engine::Platform::GraphicsMemorySize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(AutoChooseQuality::ForMemory(c.megabytes), c.expected);
        engine::Platform::SetGraphicsMemorySize(c.megabytes);
        EXPECT_EQ(Ravlune::Graphics::GraphicsMemoryMegabytes(), c.megabytes);
        // Runs the whole path, from the platform's figure to the quality, not just the band table.
        EXPECT_EQ(AutoChooseQuality::Operate(), c.expected);
    }
    engine::Platform::SetGraphicsMemorySize(before);
}

// Zero stands for no answer from the driver.
TEST(AutoChooseQuality, WithoutADriverContextTheDriverHasNoAnswer) {
    engine::Platform::SetHeadless(true);
    EXPECT_EQ(Ravlune::Graphics::DriverGraphicsMemoryMegabytes(), 0);
}
