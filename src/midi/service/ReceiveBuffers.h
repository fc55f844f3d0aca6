#pragma once
// The receive buffers an input device holds for System Exclusive data, the same in every
// service: buffers are filled in the order they were added, a message longer than one buffer
// continues in the next, a message that arrives in pieces continues in the buffer its earlier
// bytes went to, a buffer goes back when it is full or its message ended, and a reset hands back
// every buffer still held, with no bytes. A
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

    // Puts one whole message into the next buffers; false when they ran out first (the rest is
    // lost).
    template <typename Deliver> bool Fill(std::span<const std::uint8_t> message, Deliver deliver) {
        return Fill(message, true, deliver);
    }

    // Puts the next piece of a message into the buffers; `ends` when the message ends with it
    // (the piece may then be empty). False when the buffers ran out first.
    template <typename Deliver>
    bool Fill(std::span<const std::uint8_t> piece, bool ends, Deliver deliver) {
        std::size_t offset = 0;
        for (;;) {
            bool held = true;
            MIDIHDR* filled = FillNext(piece, offset, ends, held);
            if (!held) {
                return false;
            }
            if (filled != nullptr) {
                deliver(filled);
            }
            if (offset == piece.size()) {
                return true;
            }
        }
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
    // Adds piece[offset...] to the front buffer (offset advanced); returns the buffer when it is
    // done with (full, or the message ended), null otherwise. `held` turns false when the device
    // holds no buffer.
    MIDIHDR* FillNext(std::span<const std::uint8_t> piece, std::size_t& offset, bool ends,
                      bool& held);
    std::deque<MIDIHDR*> TakeAll();

    mutable std::mutex mutex_;
    std::deque<MIDIHDR*> buffers_;
};

} // namespace zelton::midi::service
