/*
 * Runs posted jobs one at a time on its own thread, in posting order, each with guard_ held. busy_
 * counts the jobs queued or running plus the outside work marked by Started. Post and Started
 * raise it, and Finished lowers it and wakes WaitIdle, which returns once it reaches zero.
 */
#include "midi/virtual/VirtualWorker.h"

namespace zelton::midi {

VirtualWorker::VirtualWorker(std::mutex& guard) : guard_(guard), thread_([this] { Run(); }) {}

VirtualWorker::~VirtualWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    ready_.notify_all();
    thread_.join();
}

void VirtualWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++busy_;
    }
    ready_.notify_one();
}

void VirtualWorker::Started() {
    std::lock_guard lock(mutex_);
    ++busy_;
}

void VirtualWorker::Finished() {
    {
        std::lock_guard lock(mutex_);
        --busy_;
    }
    idle_.notify_all();
}

bool VirtualWorker::WaitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return busy_ == 0; });
}

void VirtualWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Once stopped, the loop still drains the queue and returns only when it is empty, so
            // the destructor's join waits for every job posted before it.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        {
            std::lock_guard guard(guard_);
            job();
        }
        Finished();
    }
}

} // namespace zelton::midi
