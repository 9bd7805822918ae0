// The block pool behind game objects and components: blocks never overlap, keep what was written
// into them, come back for reuse, and lie one after another when made one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "BlockPool.h"

using engine::detail::BlockPool;

namespace {

// A pool of the test's own, handed back to the general heap at the end.
struct OwnPool {
    BlockPool pool;
    ~OwnPool() { pool.Release(); }
};

struct Block {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

void Fill(const Block& b) { std::memset(b.p, b.mark, b.size); }
bool Intact(const Block& b) {
    return std::all_of(b.p, b.p + b.size, [&](unsigned char v) { return v == b.mark; });
}

}  // namespace

TEST(BlockPool, BlocksOfEverySizeKeepTheirContentsAndAreReused) {
    // Around every class edge, the largest pooled size and sizes the general heap serves.
    const std::size_t sizes[] = {1, 15, 16, 17, 48, 64, 65, 80, 192, 200, 511, 512, 513, 4096};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        OwnPool own;
        // More than one slab's worth, so blocks of several slabs are checked against each other.
        const std::size_t count = 3 * BlockPool::kSlabBytes / std::max<std::size_t>(size, 16) + 5;
        std::vector<Block> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            auto* p = static_cast<unsigned char*>(own.pool.Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            blocks.push_back({p, size, static_cast<unsigned char>(i * 37 + 1)});
            Fill(blocks.back());
        }
        for (const Block& b : blocks) ASSERT_TRUE(Intact(b)) << "a block was overwritten by another";
        std::set<unsigned char*> first;
        for (const Block& b : blocks) first.insert(b.p);
        for (const Block& b : blocks) own.pool.Free(b.p, b.size);
        std::set<unsigned char*> second;
        for (std::size_t i = 0; i < count; ++i)
            second.insert(static_cast<unsigned char*>(own.pool.Allocate(size)));
        if (size <= BlockPool::kMaxPooled) {
            EXPECT_EQ(first, second) << "freed blocks are not reused";
        }
        for (unsigned char* p : second) own.pool.Free(p, size);
    }
}

TEST(BlockPool, MixedSizesMadeAndFreedInAnyOrderNeverShareMemory) {
    OwnPool own;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<std::size_t> sizeOf(1, 700);
    std::vector<Block> live;
    unsigned char mark = 1;
    for (int step = 0; step < 20000; ++step) {
        if (!live.empty() && rng() % 3 == 0) {
            std::size_t i = rng() % live.size();
            ASSERT_TRUE(Intact(live[i])) << "step " << step;
            own.pool.Free(live[i].p, live[i].size);
            live[i] = live.back();
            live.pop_back();
        } else {
            std::size_t size = sizeOf(rng);
            live.push_back({static_cast<unsigned char*>(own.pool.Allocate(size)), size, mark++});
            if (mark == 0) mark = 1;
            Fill(live.back());
        }
    }
    for (const Block& b : live) {
        EXPECT_TRUE(Intact(b));
        own.pool.Free(b.p, b.size);
    }
}

TEST(BlockPool, BlocksMadeOneAfterAnotherLieOneAfterAnother) {
    // What the per-step passes over many objects rely on; sizes that are whole cache lines start one.
    const struct {
        std::size_t size, stride;
        bool lineAligned;
    } cases[] = {{56, 64, true}, {80, 80, false}, {192, 192, true}, {130, 144, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        OwnPool own;
        std::vector<char*> made;
        for (int i = 0; i < 100; ++i) made.push_back(static_cast<char*>(own.pool.Allocate(c.size)));
        for (std::size_t i = 1; i < made.size(); ++i)
            EXPECT_EQ(made[i] - made[i - 1], static_cast<std::ptrdiff_t>(c.stride)) << "block " << i;
        if (c.lineAligned) {
            for (char* p : made) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        }
        for (char* p : made) own.pool.Free(p, c.size);
    }
}
