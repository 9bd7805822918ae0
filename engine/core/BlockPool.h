#pragma once
// Memory for game objects and components. Blocks of one size class are cut from contiguous slabs
// and go back to a free list of their class, so objects made one after another lie one after
// another (the per-step passes over thousands of them then read memory in order), and making one
// costs a pop instead of a trip through the general heap. Internal to engine/core.
#include <cstddef>

namespace engine::detail {

class BlockPool {
public:
    static constexpr std::size_t kGrain = 16;       // the general heap's alignment, so any object fits
    static constexpr std::size_t kMaxPooled = 512;  // larger blocks come from the general heap
    static constexpr std::size_t kSlabBytes = 64 * 1024;
    static constexpr std::size_t kSlabHeader = 64;  // the slab chain; blocks start a cache line

    // The block's size must be given again when it is freed.
    void* Allocate(std::size_t size);
    void Free(void* block, std::size_t size) noexcept;
    // Returns every slab to the general heap; every block of the pool must be free by then.
    void Release() noexcept;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* free = nullptr;
        char* next = nullptr;  // the unused rest of the class's newest slab
        char* end = nullptr;
    };
    static constexpr std::size_t kClasses = kMaxPooled / kGrain;
    char* NewSlab();

    SizeClass classes_[kClasses];
    char* slabs_ = nullptr;  // each slab's header holds the previous one
};

// The pool every object and component of this thread comes from. Under AddressSanitizer blocks
// come from the general heap instead, so use after free is still caught.
void* PoolAllocate(std::size_t size);
void PoolFree(void* block, std::size_t size) noexcept;

}  // namespace engine::detail
