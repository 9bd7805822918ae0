#pragma once
// Generation-checked ids. A handle to a destroyed object or component reads as empty, because its
// slot's generation has moved on; nothing keeps a raw pointer across frames.
#include <cstdint>
#include <functional>

namespace engine {

struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never a live generation: a default handle is null
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

}  // namespace engine

template <>
struct std::hash<engine::Handle> {
    std::size_t operator()(const engine::Handle& h) const noexcept {
        return (static_cast<std::size_t>(h.index) << 32) ^ h.generation;
    }
};
