/*
 * FillNext does one step of Fill under the lock. It either retires a full front buffer, or copies
 * as much of the piece as fits and retires the buffer when the message ends there. Fill loops
 * these steps and calls deliver between them with the lock released. A header stays in buffers_
 * from Add until FillNext or TakeAll pops it, and is marked done as it leaves.
 */
#include "midi/service/ReceiveBuffers.h"

#include "midi/service/HeaderRules.h"

#include <algorithm>
#include <cstring>

namespace zelton::midi::service {

MMRESULT ReceiveBuffers::Prepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    MarkPrepared(header);
    return MMSYSERR_NOERROR;
}

MMRESULT ReceiveBuffers::Unprepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    return service::Unprepare(header);
}

MMRESULT ReceiveBuffers::Add(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    if (const MMRESULT checked = CheckQueueable(header); checked != MMSYSERR_NOERROR) {
        return checked;
    }
    MarkQueued(header);
    // A reused header starts empty, so FillNext appends from the start of its data.
    header.dwBytesRecorded = 0;
    buffers_.push_back(&header);
    return MMSYSERR_NOERROR;
}

MIDIHDR* ReceiveBuffers::FillNext(std::span<const std::uint8_t> piece, std::size_t& offset,
                                  bool ends, bool& held, bool& last) {
    std::lock_guard lock(mutex_);
    if (buffers_.empty()) {
        held = false;
        return nullptr;
    }
    MIDIHDR* header = buffers_.front();
    // A full buffer is retired only while bytes remain. For example, a 4-byte buffer filled by a
    // 4-byte piece that does not end stays held. An empty ending piece then retires it as last,
    // and a further byte instead retires it as not last and moves to the next buffer.
    if (header->dwBytesRecorded == header->dwBufferLength && offset < piece.size()) {
        // Full, and the message goes on: this buffer does not hold its end.
        buffers_.pop_front();
        MarkDone(*header);
        return header;
    }
    const std::size_t length = std::min<std::size_t>(
        piece.size() - offset, header->dwBufferLength - header->dwBytesRecorded);
    if (length > 0) {
        std::memcpy(header->lpData + header->dwBytesRecorded, piece.data() + offset, length);
        header->dwBytesRecorded += static_cast<std::uint32_t>(length);
        offset += length;
    }
    // Requiring recorded bytes means an empty ending piece on an empty front buffer retires
    // nothing, and Fill then returns 0 without any delivery.
    if (offset == piece.size() && ends && header->dwBytesRecorded > 0) {
        buffers_.pop_front();
        MarkDone(*header);
        last = true;
        return header;
    }
    // Null with offset at the piece's end tells Fill the piece is used up with the buffer still
    // held.
    return nullptr;
}

std::deque<MIDIHDR*> ReceiveBuffers::TakeAll() {
    std::lock_guard lock(mutex_);
    std::deque<MIDIHDR*> returned;
    // The swap empties the held list under the lock, while ReturnAll delivers the headers after
    // the lock is released.
    returned.swap(buffers_);
    for (MIDIHDR* header : returned) {
        header->dwBytesRecorded = 0;
        MarkDone(*header);
    }
    return returned;
}

bool ReceiveBuffers::Empty() const {
    std::lock_guard lock(mutex_);
    return buffers_.empty();
}

std::size_t ReceiveBuffers::Size() const {
    std::lock_guard lock(mutex_);
    return buffers_.size();
}

} // namespace zelton::midi::service
