#pragma once
// Faults the content server can inject, for testing a downloader against a misbehaving server.
#include <cstddef>
#include <optional>
#include <string>

namespace contentserver {

enum class FaultKind {
    None,
    NotFound,     // answer 404 even though the file exists
    ServerError,  // answer 500
    Stall,        // send `afterBytes` of the body, then nothing (connection kept open)
    Drip,         // send the body at `bytesPerSecond`
    Drop,         // send `afterBytes` of the body, then close the connection
};

struct Fault {
    FaultKind kind = FaultKind::None;
    std::size_t afterBytes = 0;
    std::size_t bytesPerSecond = 0;
};

// Parses "404", "500", "stall:N", "drip:N" (bytes per second), "drop:N" or "none".
std::optional<Fault> ParseFault(const std::string& text);

}  // namespace contentserver
