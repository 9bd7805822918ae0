/*
 * Checks a name byte by byte, stopping at the first one refused.
 */
#include <cctype>

#include "analytics/Parameter.h"

namespace sdk::analytics {

bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // Non-ASCII bytes are refused outright, since some locales count them as letters.
        if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
    }
    return true;
}

}  // namespace sdk::analytics
