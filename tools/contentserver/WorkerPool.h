#pragma once
// The server's task queue: one thread per connection being served, started as connections
// arrive, up to a cap. httplib's own pool has a fixed size, so as many stalled clients as it has
// threads would leave every other client waiting; here a stalled client costs one thread and the
// cap only bounds a flood. Threads are kept once started and joined at shutdown.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace contentserver {

class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::size_t maxThreads);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs the queued jobs to their end, then joins every thread.
    void shutdown() override;

    std::size_t Threads() const;

private:
    void Work();

    const std::size_t maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace contentserver
