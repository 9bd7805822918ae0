/*
 * Hands items from one thread to the other through a fixed array and two counters that only grow.
 * Each side stores its own counter and reads the other's to tell full from empty.
 */
#pragma once
// Single-producer single-consumer ring of trivially copyable items: the main thread pushes, the
// mixer pops. Neither side locks or allocates.
#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace engine::audio {

template <typename T, std::size_t Capacity>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    bool TryPush(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        // All slots are usable: with a Capacity of 4, tail 6 and head 2 differ by 4, so the ring
        // is full.
        if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
        items_[tail & (Capacity - 1)] = item;
        // Stored after the copy, so a consumer that sees the new tail sees the item too.
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool TryPop(T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace engine::audio
