// One configuration value as text, with where it came from. The typed readers give 0, 0.0, "" or
// false for a value that is not of their type (the Is* checks tell the two apart).
#pragma once
#include <cstdint>
#include <string>

namespace sdk::remoteconfig {

enum class ValueSource { Static, Default, Remote };

struct ConfigValue {
    std::string text;
    ValueSource source = ValueSource::Static;  // Static: the key has no value at all

    // A whole number in range ("42", "-7"); a fraction or text is not one.
    bool IsLong() const;
    // Any finite decimal number ("0.25", "1e3", "42").
    bool IsDouble() const;
    // "true"/"false", "1"/"0", "yes"/"no", "on"/"off", ignoring case.
    bool IsBool() const;

    std::int64_t LongValue() const;
    double DoubleValue() const;
    const std::string& StringValue() const { return text; }
    bool BooleanValue() const;
};

}  // namespace sdk::remoteconfig
