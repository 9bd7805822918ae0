// One parameter of an analytics event: an integer, a floating-point number or a text.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace sdk::analytics {

struct Parameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;

    static Parameter Int(std::string n, std::int64_t v) { return {std::move(n), v}; }
    static Parameter Double(std::string n, double v) { return {std::move(n), v}; }
    static Parameter Text(std::string n, std::string v) { return {std::move(n), std::move(v)}; }
};

// Names of events, parameters and user properties: 1 to 40 characters, a letter first, then
// letters, digits and underscores.
bool IsValidName(const std::string& name);
inline constexpr std::size_t kMaxNameLength = 40;

}  // namespace sdk::analytics
