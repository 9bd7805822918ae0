/*
 * Checks the parsing of colour texts: a hash followed by six or eight hex digits, in either letter
 * case. Valid texts must fill all four channels, while invalid ones must return false and leave
 * the caller's colour as it was.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace engine {
namespace {

struct HexCase {
    const char* text;
    Color expected;
};

class ColorHexValid : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorHexValid, ParsesChannels) {
    // No expected channel equals 0.5, so a channel the parser skipped would show.
    Color c{0.5f, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(Color::FromHex(GetParam().text, c));
    EXPECT_FLOAT_EQ(c.r, GetParam().expected.r);
    EXPECT_FLOAT_EQ(c.g, GetParam().expected.g);
    EXPECT_FLOAT_EQ(c.b, GetParam().expected.b);
    EXPECT_FLOAT_EQ(c.a, GetParam().expected.a);
}

// Each pair of digits is divided by 255: 80 in hex is 128, giving 128/255. Without a fourth pair
// alpha is 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorHexValid,
    ::testing::Values(HexCase{"#ff0000", {1, 0, 0, 1}}, HexCase{"#00FF80", {0, 1, 128 / 255.0f, 1}},
                      HexCase{"#0000ff40", {0, 0, 1, 64 / 255.0f}},
                      HexCase{"#AbCdEf00", {0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 0}}));

class ColorHexInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(ColorHexInvalid, LeavesColourUntouched) {
    const Color before{0.25f, 0.5f, 0.75f, 1};
    Color c = before;
    EXPECT_FALSE(Color::FromHex(GetParam(), c));
    EXPECT_EQ(c, before);
}

INSTANTIATE_TEST_SUITE_P(Texts, ColorHexInvalid,
                         ::testing::Values("", "#", "ff0000", "#ff000", "#ff00000", "#ff0000ff00", "#gg0000",
                                           "#ff 000", "#ff0000\n", " #ff0000", "#-f0000"));

TEST(ColorHex, NullTextIsRejected) {
    Color c = Color::White();
    EXPECT_FALSE(Color::FromHex(nullptr, c));
    EXPECT_EQ(c, Color::White());
}

}  // namespace
}  // namespace engine
