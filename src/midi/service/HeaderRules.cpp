/*
 * Keeps a MIDIHDR's dwFlags consistent through its life: prepared, then queued, then done, then
 * unprepared. Queuing sets INQUEUE and clears DONE. Completion swaps these, while MarkReturned
 * only clears INQUEUE. A header in queue can be neither queued again nor unprepared.
 */
#include "midi/service/HeaderRules.h"

namespace zelton::midi::service {

// Rejects a null header, a wrong size, null data or a zero-length buffer.
MMRESULT CheckHeader(const MIDIHDR* header, std::uint32_t headerSize) {
    if (header == nullptr || headerSize != sizeof(MIDIHDR) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

void MarkPrepared(MIDIHDR& header) {
    header.dwFlags |= MHDR_PREPARED;
}

MMRESULT CheckQueueable(const MIDIHDR& header) {
    if ((header.dwFlags & MHDR_PREPARED) == 0) {
        return MIDIERR_UNPREPARED;
    }
    if ((header.dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    return MMSYSERR_NOERROR;
}

void MarkQueued(MIDIHDR& header) {
    header.dwFlags = (header.dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
}

void MarkDone(MIDIHDR& header) {
    header.dwFlags = (header.dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
}

// Unlike MarkDone, this leaves MHDR_DONE as it was.
void MarkReturned(MIDIHDR& header) {
    header.dwFlags &= ~MHDR_INQUEUE;
}

MMRESULT Unprepare(MIDIHDR& header) {
    if ((header.dwFlags & MHDR_INQUEUE) != 0) {
        return MIDIERR_STILLPLAYING;
    }
    header.dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

} // namespace zelton::midi::service
