#pragma once
// The virtual service's own thread: it runs the jobs posted to it one at a time, in posting
// order (done reports, injected input, returned buffers), as a real service's thread calls back.
// Each job runs with `guard` held, so that a close that takes the same lock waits for a callback
// in progress.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zelton::midi {

class VirtualWorker {
public:
    explicit VirtualWorker(std::mutex& guard);
    // Runs what is posted, then stops.
    ~VirtualWorker();
    VirtualWorker(const VirtualWorker&) = delete;
    VirtualWorker& operator=(const VirtualWorker&) = delete;

    void Post(std::function<void()> job);
    // Counts work that is under way elsewhere (a message on its way to the wire) as not idle
    // until Finished() is called for it.
    void Started();
    void Finished();
    // Waits until every job posted so far has run and nothing is under way; false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout) const;
    [[nodiscard]] std::thread::id ThreadId() const { return thread_.get_id(); }

private:
    void Run();

    std::mutex& guard_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    mutable std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::size_t busy_ = 0; // jobs queued or running, and work under way
    bool stop_ = false;
    std::thread thread_; // last: starts running at construction
};

} // namespace zelton::midi
