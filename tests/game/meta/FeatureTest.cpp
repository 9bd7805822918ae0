/*
 * Checks that a feature with condition 5 runs its unlock callback at progression 5 and 6 but not
 * at 4, so the bound is inclusive, and that a new manager holds no feature and returns null from a
 * lookup.
 */
#include <gtest/gtest.h>

#include "meta/profile/BaseFeature.h"
#include "meta/profile/FeatureManager.h"

TEST(BaseFeature, UnlocksOnceTheProgressionReachesTheCondition) {
    struct Case {
        std::int32_t progression;
        bool unlocked;
    };
    BaseFeature feature;
    feature.UnlockCondition = 5;
    for (Case c : {Case{4, false}, Case{5, true}, Case{6, true}}) {
        bool called = false;
        feature.Unlock(c.progression, [&] { called = true; });
        EXPECT_EQ(called, c.unlocked) << "progression " << c.progression;
    }
}

TEST(FeatureManager, HoldsNoFeatureAndFindsNone) {
    FeatureManager features;
    EXPECT_TRUE(features.features.empty());
    EXPECT_EQ(features.GetFeature<BaseFeature>(), nullptr);
}
