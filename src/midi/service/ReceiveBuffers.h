#pragma once
// The receive buffers an input device holds for System Exclusive data, the same in every
// service: buffers are filled in the order they were added, a message longer than one buffer
// continues in the next, a message that arrives in pieces continues in the buffer its earlier
// bytes went to, and a reset hands back every buffer still held, with no bytes. A buffer goes
// back when its message ends in it, or once it is full and more bytes of its message come: so
// the buffer that holds the last bytes of a message always goes back as such, and a message cut
// short can be reported with it. A filled or returned buffer is reported through `deliver` with
// no lock held, so the report may call the owner's callback routine.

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

    // Puts the next piece of a message into the buffers; `ends` when the message ends with it
    // (the piece may then be empty). Each buffer done with goes to deliver(header, last), `last`
    // when the message ends in it. Returns the bytes no buffer was held for (the rest is lost).
    template <typename Deliver>
    std::size_t Fill(std::span<const std::uint8_t> piece, bool ends, Deliver deliver) {
        std::size_t offset = 0;
        for (;;) {
            bool held = true;
            bool last = false;
            MIDIHDR* filled = FillNext(piece, offset, ends, held, last);
            if (!held) {
                return piece.size() - offset;
            }
            if (filled != nullptr) {
                deliver(filled, last);
            }
            if (offset == piece.size() && (filled == nullptr || last)) {
                return 0;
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
    // done with (full with bytes still to come, or the message ended in it: `last`), null
    // otherwise. `held` turns false when the device holds no buffer.
    MIDIHDR* FillNext(std::span<const std::uint8_t> piece, std::size_t& offset, bool ends,
                      bool& held, bool& last);
    std::deque<MIDIHDR*> TakeAll();

    mutable std::mutex mutex_;
    std::deque<MIDIHDR*> buffers_;
};

} // namespace zelton::midi::service
