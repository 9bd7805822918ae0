#pragma once
// Reads the core library's collections out of a decoded graph: List<string> from its
// _items/_size members and Dictionary<string, int> from HashSize/KeyValuePairs. A null member
// reads as nullopt; anything else that is not such a collection throws FormatError.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "meta/nrbf/Graph.h"

namespace nrbf {

std::optional<std::vector<std::string>> ReadStringList(const Graph& graph, const Value& value);
std::optional<std::map<std::string, std::int32_t>> ReadStringInt32Dictionary(const Graph& graph,
                                                                             const Value& value);

}  // namespace nrbf
