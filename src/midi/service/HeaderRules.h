#pragma once
// What every service does with a long-message header: which headers it accepts, and the flags it
// keeps in them while it holds them. Both the system service and the virtual one follow these, so
// a port sees the same answers whichever it talks to.
//
// None of these take a lock: the caller holds whatever guards the header's flags in its service.

#include "midi/MidiService.h"

namespace zelton::midi::service {

// A header of the right size with data to send or fill; MMSYSERR_INVALPARAM otherwise.
[[nodiscard]] MMRESULT CheckHeader(const MIDIHDR* header, std::uint32_t headerSize);

void MarkPrepared(MIDIHDR& header);
// Whether a prepared header may be handed to the device: MIDIERR_UNPREPARED when it was not
// prepared, MIDIERR_STILLPLAYING while the device still holds it.
[[nodiscard]] MMRESULT CheckQueueable(const MIDIHDR& header);
// The device holds the header from here until MarkDone (or MarkReturned on a refused send).
void MarkQueued(MIDIHDR& header);
void MarkDone(MIDIHDR& header);
// A send that failed after queueing: the caller has the header back, not done.
void MarkReturned(MIDIHDR& header);
// MIDIERR_STILLPLAYING while the device holds the header; otherwise it is unprepared.
[[nodiscard]] MMRESULT Unprepare(MIDIHDR& header);

} // namespace zelton::midi::service
