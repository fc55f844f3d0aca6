#pragma once
// An open output device as the system service drives it, whatever carries its messages (an
// RtMidi port for the ALSA sequencer, a port of the service's JACK client).

#include "midi/MidiService.h"
#include "midi/service/OpenRules.h"

#include <cstdint>
#include <span>

namespace zelton::midi::service {

class OutputEndpoint {
public:
    virtual ~OutputEndpoint() = default;
    // A short message; returns once it is on the wire (or could not get there: the code).
    [[nodiscard]] virtual MMRESULT Send(std::span<const std::uint8_t> bytes) = 0;
    // The header calls of midiOutPrepareHeader, midiOutLongMsg and midiOutUnprepareHeader.
    [[nodiscard]] virtual MMRESULT Prepare(MIDIHDR& header) = 0;
    [[nodiscard]] virtual MMRESULT Queue(MIDIHDR& header) = 0;
    [[nodiscard]] virtual MMRESULT Unprepare(MIDIHDR& header) = 0;
    // Long messages not yet reported done: the device cannot close meanwhile.
    [[nodiscard]] virtual bool HasPending() const = 0;
    [[nodiscard]] virtual const CallbackTarget& Target() const = 0;
    // midiOutPause: MMSYSERR_NOTSUPPORTED from a device that puts each message on the wire within
    // Queue.
    [[nodiscard]] virtual MMRESULT Pause(std::uint32_t /*microseconds*/, MIDIPACE* /*pace*/) {
        return MMSYSERR_NOTSUPPORTED;
    }
};

} // namespace zelton::midi::service
