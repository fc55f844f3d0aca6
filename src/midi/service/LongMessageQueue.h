#pragma once
// The long messages of one open output device, the same in every service: a thread of the
// device's own puts them on the wire one at a time in the order queued, and Queue returns once
// its message is out, so that a pause the caller makes afterwards also separates the messages on
// the wire. How a message goes on the wire (the send step) and how its done report is made (the
// done step) belong to the service.
//
// - A message the send step refuses while its sender still waits fails that Queue call with the
//   step's code; the header goes back to the caller, not done, and no done report follows.
// - A message not out within the wire wait fails its Queue call with MIDIERR_WIRETIMEOUT; the
//   device keeps the header and reports it done once the message went out (or could not: with
//   nobody waiting any more, done is the only way to give the header back).
// - The done step runs on the queue's thread; it must call queue.Complete(header) before the
//   owner hears of it, at once or later (a service may hold done reports back).

#include "midi/MidiService.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace zelton::midi::service {

class LongMessageQueue {
public:
    using SendStep = std::function<MMRESULT(LongMessageQueue& queue, MIDIHDR& header)>;
    using DoneStep = std::function<void(LongMessageQueue& queue, MIDIHDR& header)>;

    LongMessageQueue(SendStep send, DoneStep done, std::chrono::milliseconds wireWait = kWireWait);
    // Sends what is still queued, then stops the thread.
    ~LongMessageQueue();
    LongMessageQueue(const LongMessageQueue&) = delete;
    LongMessageQueue& operator=(const LongMessageQueue&) = delete;

    // The header calls of the device, under the lock that guards the flags.
    [[nodiscard]] MMRESULT Prepare(MIDIHDR& header);
    [[nodiscard]] MMRESULT Queue(MIDIHDR& header);
    [[nodiscard]] MMRESULT Unprepare(MIDIHDR& header);

    // Marks the header done; from here on it no longer counts as pending.
    void Complete(MIDIHDR& header);
    // Long messages queued whose done report has not been made: a close is refused meanwhile.
    [[nodiscard]] bool HasPending() const;

private:
    struct Queued {
        MIDIHDR* header = nullptr;
        std::uint64_t ticket = 0;
    };

    void Run();

    SendStep send_;
    DoneStep done_;
    std::chrono::milliseconds wireWait_;
    mutable std::mutex mutex_;
    std::condition_variable queueReady_;
    std::condition_variable sentOnWire_;
    std::deque<Queued> queue_;
    std::map<std::uint64_t, MMRESULT> waiting_; // tickets whose sender still waits: the result
    std::size_t pending_ = 0;                   // queued, not yet completed
    std::uint64_t queued_ = 0;                  // long messages queued so far
    std::uint64_t onWire_ = 0;                  // of which the send step has finished
    bool stop_ = false;
    std::thread thread_; // last: starts running at construction
};

} // namespace zelton::midi::service
