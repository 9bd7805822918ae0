/*
 * Turns the text of a fault option into a Fault, giving nothing when the kind is unknown or its
 * number is malformed.
 */
#include "Fault.h"

#include <charconv>

namespace contentserver {
namespace {

std::optional<std::size_t> Number(const std::string& text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops short of the end, and a value too big for
    // size_t sets ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Fault> ParseFault(const std::string& text) {
    if (text == "none") return Fault{};
    if (text == "404") return Fault{FaultKind::NotFound};
    if (text == "500") return Fault{FaultKind::ServerError};
    const auto colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string kind = text.substr(0, colon);
    const auto n = Number(text.substr(colon + 1));
    if (!n) return std::nullopt;
    if (kind == "stall") return Fault{FaultKind::Stall, *n, 0};
    if (kind == "drop") return Fault{FaultKind::Drop, *n, 0};
    // A rate of zero is refused, while stall:0 and drop:0 are accepted.
    if (kind == "drip" && *n > 0) return Fault{FaultKind::Drip, 0, *n};
    return std::nullopt;
}

}  // namespace contentserver
