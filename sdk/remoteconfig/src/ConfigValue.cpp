/*
 * Reads a value's text as a whole number, a decimal or a boolean, afresh at every call. A type's
 * check and its reader go through the same helper, so a reader gives 0, 0.0 or false exactly where
 * the check would also say no, besides the cases where that is the value itself.
 */
#include "remoteconfig/ConfigValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sdk::remoteconfig {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// from_chars accepts no leading space or '+', and p == end refuses leftovers, so "42" passes but
// "4.2" does not.
bool ParseLong(const std::string& s, std::int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

bool ParseDouble(const std::string& s, double& out) {
    // strtod would skip leading white space on its own.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // "1e999" overflows to infinity and fails here.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

int BoolOf(const std::string& s) {
    const std::string l = Lower(s);
    if (l == "true" || l == "1" || l == "yes" || l == "on") return 1;
    if (l == "false" || l == "0" || l == "no" || l == "off") return 0;
    return -1;
}

}  // namespace

bool ConfigValue::IsLong() const {
    std::int64_t v = 0;
    return ParseLong(text, v);
}

bool ConfigValue::IsDouble() const {
    double v = 0;
    return ParseDouble(text, v);
}

bool ConfigValue::IsBool() const { return BoolOf(text) >= 0; }

std::int64_t ConfigValue::LongValue() const {
    std::int64_t v = 0;
    return ParseLong(text, v) ? v : 0;
}

double ConfigValue::DoubleValue() const {
    double v = 0;
    return ParseDouble(text, v) ? v : 0.0;
}

bool ConfigValue::BooleanValue() const { return BoolOf(text) == 1; }

}  // namespace sdk::remoteconfig
