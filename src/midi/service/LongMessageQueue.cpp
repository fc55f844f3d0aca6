/*
 * Queue gives each message a ticket, puts it on the deque and waits on sentOnWire_ until onWire_
 * reaches that ticket. Run, on thread_, pops entries in order, calls the send step without the
 * lock, then advances onWire_ and wakes the waiters. Tickets and onWire_ both count up by one per
 * message, so onWire_ >= ticket means this message's send step has finished. waiting_ holds an
 * entry only while its sender still waits, which is how Run decides whether a refusal goes back to
 * the caller or ends in a done report.
 */
#include "midi/service/LongMessageQueue.h"

#include "midi/service/HeaderRules.h"

namespace zelton::midi::service {

LongMessageQueue::LongMessageQueue(SendStep send, DoneStep done, std::chrono::milliseconds wireWait)
    : send_(std::move(send)), done_(std::move(done)), wireWait_(wireWait),
      thread_([this] { Run(); }) {}

LongMessageQueue::~LongMessageQueue() {
    {
        std::lock_guard lock(mutex_);
        // Run returns only once the deque is empty, so setting stop_ still lets it send every
        // entry already queued before join returns.
        stop_ = true;
    }
    queueReady_.notify_all();
    thread_.join();
}

MMRESULT LongMessageQueue::Prepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    MarkPrepared(header);
    return MMSYSERR_NOERROR;
}

MMRESULT LongMessageQueue::Unprepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    return service::Unprepare(header);
}

MMRESULT LongMessageQueue::Queue(MIDIHDR& header) {
    std::unique_lock lock(mutex_);
    if (const MMRESULT checked = CheckQueueable(header); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    MarkQueued(header);
    // A rejected header never gets a ticket, so the ticket sequence matches the deque order
    // exactly.
    const std::uint64_t ticket = ++queued_;
    queue_.push_back({&header, ticket});
    ++pending_;
    waiting_[ticket] = MMSYSERR_NOERROR;
    queueReady_.notify_one();
    const bool out = sentOnWire_.wait_for(lock, wireWait_, [&] { return onWire_ >= ticket; });
    // A timed-out sender erases its ticket but leaves the entry queued; Run then finds no waiter
    // and must report the header done.
    const MMRESULT result = out ? waiting_[ticket] : MIDIERR_WIRETIMEOUT;
    waiting_.erase(ticket);
    return result;
}

void LongMessageQueue::Complete(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    MarkDone(header);
    --pending_;
}

bool LongMessageQueue::HasPending() const {
    std::lock_guard lock(mutex_);
    return pending_ > 0;
}

void LongMessageQueue::Run() {
    for (;;) {
        Queued queued;
        {
            std::unique_lock lock(mutex_);
            // stop_ alone does not end the loop while entries remain.
            queueReady_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            queued = queue_.front();
            queue_.pop_front();
        }
        const MMRESULT result = send_(*this, *queued.header);
        bool refused = false;
        {
            std::lock_guard lock(mutex_);
            // onWire_ advances even on a refusal, so the waiting sender wakes and reads the
            // refused code from waiting_.
            ++onWire_;
            const auto waiting = waiting_.find(queued.ticket);
            if (result != MMSYSERR_NOERROR && waiting != waiting_.end()) {
                waiting->second = result;
                MarkReturned(*queued.header);
                --pending_;
                refused = true;
            }
        }
        sentOnWire_.notify_all();
        // The done step runs outside the lock because it must call Complete, which takes mutex_
        // again.
        if (!refused) {
            done_(*this, *queued.header);
        }
    }
}

} // namespace zelton::midi::service
