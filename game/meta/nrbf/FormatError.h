#pragma once
// Thrown when bytes are not a well-formed object-graph stream, or not the graph expected.
#include <stdexcept>
#include <string>

namespace nrbf {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace nrbf
