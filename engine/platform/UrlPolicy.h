#pragma once
#include <string_view>

namespace engine::platform {

// Only plain web addresses are handed to the system: http or https, a host, and no spaces or
// control characters. Anything else (file:, custom schemes, an argument-like "-x") is refused,
// so an address read from settings or content can only ever open a web page.
bool IsOpenableUrl(std::string_view url);

}  // namespace engine::platform
