/*
 * Checks which addresses may be handed on for opening, one table row per case. A row passes with
 * http or https in any letter case followed by a host, and fails with another scheme, an empty
 * host, or a space or line break anywhere.
 */
#include <gtest/gtest.h>

#include "UrlPolicy.h"

namespace engine::platform {
namespace {

struct UrlCase {
    const char* url;
    bool openable;
};

class UrlPolicy : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPolicy, OnlyPlainWebAddressesAreOpened) {
    EXPECT_EQ(IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlPolicy,
    ::testing::Values(UrlCase{"https://example.org/privacy", true}, UrlCase{"http://example.org", true},
                      UrlCase{"HTTPS://Example.org/a?b=c#d", true}, UrlCase{"https://", false},
                      UrlCase{"https:///etc/passwd", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"--help", false}, UrlCase{"", false},
                      UrlCase{"https://example.org/a b", false}, UrlCase{"https://example.org/\n--x", false},
                      UrlCase{"ftp://example.org", false}, UrlCase{" https://example.org", false}));

}  // namespace
}  // namespace engine::platform
