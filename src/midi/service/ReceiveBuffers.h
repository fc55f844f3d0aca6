#pragma once
// The receive buffers an input device holds for System Exclusive data, the same in every
// service: buffers are filled in the order they were added, a message longer than one buffer
// continues in the next, and a reset hands back every buffer still held, with no bytes. A
// filled or returned buffer is reported through `deliver` with no lock held, so the report may
// call the owner's callback routine.

#include "midi/MidiService.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <span>

namespace zelton::midi::service {

class ReceiveBuffers {
public:
    // The header calls of the device, under the lock that guards the flags of held buffers.
    [[nodiscard]] MMRESULT Prepare(MIDIHDR& header);
    [[nodiscard]] MMRESULT Unprepare(MIDIHDR& header);
    // MIDIERR_UNPREPARED / MIDIERR_STILLPLAYING as for any header; otherwise the device holds it.
    [[nodiscard]] MMRESULT Add(MIDIHDR& header);

    // Puts one message into the next buffers; false when they ran out first (the rest is lost).
    template <typename Deliver> bool Fill(std::span<const std::uint8_t> message, Deliver deliver) {
        std::size_t offset = 0;
        while (offset < message.size()) {
            MIDIHDR* header = FillNext(message, offset);
            if (header == nullptr) {
                return false;
            }
            deliver(header);
        }
        return true;
    }

    // Every buffer still held goes back, in order, marked done with no bytes recorded.
    template <typename Deliver> void ReturnAll(Deliver deliver) {
        for (MIDIHDR* header : TakeAll()) {
            deliver(header);
        }
    }

    [[nodiscard]] bool Empty() const;
    [[nodiscard]] std::size_t Size() const;

private:
    // The next buffer filled from message[offset...] (offset advanced), or null when none is held.
    MIDIHDR* FillNext(std::span<const std::uint8_t> message, std::size_t& offset);
    std::deque<MIDIHDR*> TakeAll();

    mutable std::mutex mutex_;
    std::deque<MIDIHDR*> buffers_;
};

} // namespace zelton::midi::service
