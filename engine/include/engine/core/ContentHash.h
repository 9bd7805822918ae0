#pragma once
// Names data by what it holds: the SHA-256 of its bytes, as 64 lower-case hex digits. Two files
// with the same bytes get the same name wherever they lie and whatever they are called.
#include <string>
#include <string_view>

namespace engine {

std::string Sha256Hex(std::string_view bytes);

}  // namespace engine
