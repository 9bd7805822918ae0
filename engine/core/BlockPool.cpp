#include "BlockPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_OFF 1
#endif
#endif

namespace engine::detail {

namespace {
constexpr std::align_val_t kSlabAlign{64};  // blocks whose size is a multiple of 64 are line-aligned
}

char* BlockPool::NewSlab() {
    char* slab = static_cast<char*>(::operator new(kSlabBytes, kSlabAlign));
    *reinterpret_cast<char**>(slab) = slabs_;
    slabs_ = slab;
    return slab + kSlabHeader;
}

void* BlockPool::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kMaxPooled) return ::operator new(size);
    const std::size_t k = (size - 1) / kGrain;
    SizeClass& c = classes_[k];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t blockSize = (k + 1) * kGrain;
    if (c.next == c.end) {
        c.next = NewSlab();
        c.end = c.next + (kSlabBytes - kSlabHeader) / blockSize * blockSize;
    }
    void* b = c.next;
    c.next += blockSize;
    return b;
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kMaxPooled) return ::operator delete(block);
    SizeClass& c = classes_[(size - 1) / kGrain];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}

void BlockPool::Release() noexcept {
    while (char* slab = slabs_) {
        slabs_ = *reinterpret_cast<char**>(slab);
        ::operator delete(slab, kSlabAlign);
    }
    for (SizeClass& c : classes_) c = SizeClass{};
}

#ifdef ENGINE_POOL_OFF

void* PoolAllocate(std::size_t size) { return ::operator new(size); }
void PoolFree(void* block, std::size_t size) noexcept { ::operator delete(block); }

#else

namespace {
// One per thread, so a block made or freed off the main thread (rare) needs no lock. Plain data,
// set up before the thread runs and never ended: objects freed during exit still find it. Its
// slabs are kept for the life of the process, so the pool holds at most what was live at its peak.
thread_local BlockPool t_pool;
}  // namespace

void* PoolAllocate(std::size_t size) { return t_pool.Allocate(size); }
void PoolFree(void* block, std::size_t size) noexcept { t_pool.Free(block, size); }

#endif

}  // namespace engine::detail
