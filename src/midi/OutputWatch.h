#pragma once
// Who watches an output port: told of every message the port is handed and of what became of it
// (the editor's MIDI monitor). Called on the port's thread, in the middle of paced sends, so it
// must be cheap: no waiting, no painting.

#include "midi/MidiService.h"

#include <cstdint>
#include <span>
#include <string>

namespace zelton::midi {

class OutputWatch {
public:
    virtual ~OutputWatch() = default;

    // A message handed to the port by PutShort or PutLong, before the service has it, with the
    // name of the port's device. The number returned names the message in Settled.
    virtual std::uint64_t Handed(std::span<const std::uint8_t> bytes,
                                 const std::string& device) = 0;
    // What became of it: MMSYSERR_NOERROR when it left, MIDIERR_UNCONFIRMED when the device could
    // not confirm that it did, any other code when it failed (`text` is the port's text for it).
    // A long message is settled when its done report is handled; one the port refused at once,
    // before its call returns.
    virtual void Settled(std::uint64_t message, MMRESULT result, const std::string& text) = 0;
};

} // namespace zelton::midi
