/*
 * Workers take jobs from one queue in order, and a new thread starts only when the waiting ones
 * can't cover the queue.
 */
#include "WorkerPool.h"

namespace contentserver {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads < 1 ? 1 : maxThreads) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // A notified thread counts as idle until it wakes, so idle_ is held against the queue's
        // length: one idle thread and two queued jobs start another.
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_ && !stopping_)
            threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Joining happens without the lock, which the workers need to drain the queue; a repeated
        // call finds no threads left.
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads) t.join();
}

std::size_t WorkerPool::Threads() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopping, nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace contentserver
