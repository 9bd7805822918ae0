/*
 * Keeps one process-wide task queue behind one mutex; tasks are added at the back and run from the
 * front, in the order queued.
 */
#include "services/core/DoOnMainThread.h"

namespace Lumetra::Quillon::Core {

ENGINE_REGISTER_COMPONENT(DoOnMainThread)

std::mutex& DoOnMainThread::Lock() {
    // A function-local static is built on first use, and the language makes that thread-safe.
    static std::mutex m;
    return m;
}

std::deque<std::function<void()>>& DoOnMainThread::Queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

void DoOnMainThread::QueueOnMainThread(std::function<void()> task) {
    std::lock_guard lock(Lock());
    Queue().push_back(std::move(task));
}

std::size_t DoOnMainThread::PendingCount() {
    std::lock_guard lock(Lock());
    return Queue().size();
}

void DoOnMainThread::RunQueued() {
    while (true) {
        std::function<void()> task;
        {
            // The lock ends with this block, so a running task can queue another without deadlock;
            // the same loop then runs it.
            std::lock_guard lock(Lock());
            if (Queue().empty()) return;
            task = std::move(Queue().front());
            Queue().pop_front();
        }
        // Calling an empty std::function would throw.
        if (task) task();
    }
}

void DoOnMainThread::Start() { engine::World::DontDestroyOnLoad(gameObject()); }

}  // namespace Lumetra::Quillon::Core
