// Reading a configuration value as a number, a flag or text, including values of the wrong type.
#include <gtest/gtest.h>

#include "remoteconfig/ConfigValue.h"

using sdk::remoteconfig::ConfigValue;

TEST(ConfigValue, TypedReadsOfEveryKindOfText) {
    // Each row gives a text, whether it counts as each type, and what the typed read returns. A
    // text of the wrong type reads as 0, 0.0 or false, so only the Is flags tell "0" from "hello".
    struct Case {
        const char* text;
        bool isLong;
        std::int64_t asLong;
        bool isDouble;
        double asDouble;
        bool isBool;
        bool asBool;
    };
    // The whole text has to be a number, so "12abc" and " 5" are refused. Twenty nines exceed the
    // 64-bit limit of about 9.2e18, so they are no long but still a double, rounded to 1e20.
    const Case cases[] = {
        {"42", true, 42, true, 42.0, false, false},
        {"-7", true, -7, true, -7.0, false, false},
        {"9000000000", true, 9000000000LL, true, 9e9, false, false},
        {"2.5", false, 0, true, 2.5, false, false},
        {"1e3", false, 0, true, 1000.0, false, false},
        {"1", true, 1, true, 1.0, true, true},
        {"0", true, 0, true, 0.0, true, false},
        {"true", false, 0, false, 0.0, true, true},
        {"OFF", false, 0, false, 0.0, true, false},
        {"Yes", false, 0, false, 0.0, true, true},
        {"hello", false, 0, false, 0.0, false, false},
        {"12abc", false, 0, false, 0.0, false, false},
        {" 5", false, 0, false, 0.0, false, false},
        {"nan", false, 0, false, 0.0, false, false},
        {"inf", false, 0, false, 0.0, false, false},
        {"99999999999999999999", false, 0, true, 1e20, false, false},
        {"", false, 0, false, 0.0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigValue v{c.text};
        EXPECT_EQ(v.IsLong(), c.isLong);
        EXPECT_EQ(v.LongValue(), c.asLong);
        EXPECT_EQ(v.IsDouble(), c.isDouble);
        EXPECT_DOUBLE_EQ(v.DoubleValue(), c.asDouble);
        EXPECT_EQ(v.IsBool(), c.isBool);
        EXPECT_EQ(v.BooleanValue(), c.asBool);
        // The text comes back exactly as given, whatever its type: "OFF" stays in capitals and "
        // 5" keeps its space.
        EXPECT_EQ(v.StringValue(), c.text);
    }
}
