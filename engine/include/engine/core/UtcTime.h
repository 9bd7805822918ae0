#pragma once
// Wall-clock time stamps for files other programs read (event logs): UTC, ISO 8601, milliseconds.
#include <string>

namespace engine {

// "2026-12-22T21:30:05.123Z"
std::string UtcNowIso8601();

}  // namespace engine
