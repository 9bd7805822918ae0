/*
 * Holds the engine's log, its core state and type-erased parts kept by slot number, and can return
 * them to a fresh state. Parts are ended before the core state is destroyed.
 */
#include "engine/core/Context.h"

#include <atomic>

#include "CoreState.h"
#include "LogState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

Context::Context()
    : log_(std::make_unique<detail::LogState>()), core_(std::make_unique<detail::CoreState>()) {}

Context::~Context() {
    EndParts();
    core_.reset();
}

std::size_t Context::NewSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Context::Adopt(std::size_t slot, void* part, void (*destroy)(void*)) {
    if (parts_.size() <= slot) parts_.resize(slot + 1, nullptr);
    parts_[slot] = part;
    madeOrder_.push_back({slot, destroy});
}

void Context::EndParts() {
    // Newest first; a part that a destructor makes again is ended too.
    while (!madeOrder_.empty()) {
        // The entry is popped and its slot cleared before destroy runs, so a part adopted
        // meanwhile is not overwritten.
        Made m = madeOrder_.back();
        madeOrder_.pop_back();
        void* part = parts_[m.slot];
        parts_[m.slot] = nullptr;
        m.destroy(part);
    }
}

void Context::Reset() {
    Context& c = Get();
    World::Reset();
    c.EndParts();
    // The old state is destroyed completely before its replacement is built.
    c.core_.reset();
    c.core_ = std::make_unique<detail::CoreState>();
    c.log_->capture->Clear();
    Time::Reset();
    Random::ResetState();
}

}  // namespace engine
