#pragma once
// Hands work from other threads to the main thread: any thread queues a task, the main loop runs
// queued tasks one by one, outside the lock.
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/World.h"

namespace Lumetra::Quillon::Core {

class DoOnMainThread : public engine::Component {
    ENGINE_COMPONENT(DoOnMainThread)
public:
    static void QueueOnMainThread(std::function<void()> task);
    // Runs what is queued now (the loop calls it through Update).
    static void RunQueued();
    static std::size_t PendingCount();
    void Start() override;
    void Update() override { RunQueued(); }

private:
    static std::mutex& Lock();
    static std::deque<std::function<void()>>& Queue();
};

}  // namespace Lumetra::Quillon::Core
