/*
 * Checks how the text form of a fault is turned into a kind and its number, and that malformed
 * text gives no fault at all.
 */
#include <gtest/gtest.h>

#include "Fault.h"

using contentserver::FaultKind;
using contentserver::ParseFault;

TEST(ParseFault, ReadsEveryKind) {
    struct Case {
        const char* text;
        FaultKind kind;
        // The number after the colon lands here for stall and drop, but in the rate for drip.
        std::size_t after;
        std::size_t rate;
    };
    const Case cases[] = {
        {"404", FaultKind::NotFound, 0, 0},        {"500", FaultKind::ServerError, 0, 0},
        {"stall:1000", FaultKind::Stall, 1000, 0}, {"drop:0", FaultKind::Drop, 0, 0},
        {"drip:512", FaultKind::Drip, 0, 512},     {"none", FaultKind::None, 0, 0},
    };
    for (const Case& c : cases) {
        const auto fault = ParseFault(c.text);
        // Stops before an empty result is dereferenced.
        ASSERT_TRUE(fault) << c.text;
        EXPECT_EQ(fault->kind, c.kind) << c.text;
        EXPECT_EQ(fault->afterBytes, c.after) << c.text;
        EXPECT_EQ(fault->bytesPerSecond, c.rate) << c.text;
    }
}

// Zero is refused as a drip rate, although "drop:0" is valid.
TEST(ParseFault, RefusesMalformedText) {
    for (const char* text :
         {"", "403", "stall", "stall:", "stall:-1", "stall:12x", "drip:0", "slow:10", "drop:1e3"})
        EXPECT_FALSE(ParseFault(text)) << '"' << text << '"';
}
