#pragma once
// Reads one object graph from a .NET binary object-graph stream (MS-NRBF): the header, the
// records up to the end marker, and the root id. Bytes after the end marker are ignored, as
// the .NET reader ignores them. Any malformed or truncated input throws FormatError; the
// reader never reads out of bounds, and its memory stays proportional to the input size
// (runs of nulls cannot blow an array up beyond that).
#include <cstdint>
#include <span>

#include "meta/nrbf/Graph.h"

namespace nrbf {

Graph ReadGraph(std::span<const std::uint8_t> bytes);

}  // namespace nrbf
