#pragma once

#include "protocol/ConverterMessage.h"

#include <cstdint>
#include <functional>
#include <span>

namespace zelton::editor {

// What the sending operations need from an output port: a short message as status and two data
// bytes, and a long message the port copies before it returns. A failing port throws
// midi::EmidioutputError, which the sending operations let through to the caller.
class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Returns once the bytes are on the wire, or queued on a device that places them in time.
    virtual void PutLong(const std::uint8_t* bytes, std::uint16_t length) = 0;
    // The pause of the paced sends: returns `milliseconds` after the last long message left, and
    // the next one leaves no earlier than that on the wire.
    virtual void Pause(int milliseconds) = 0;
    // Returns once the last long message has left (at once where PutLong returned only then);
    // a paced send counts a message as sent from here.
    virtual void AwaitSent() {}
    // A paced send handed over at once to a device that places each message itself,
    // `milliseconds` after the one before it; sent(n) once the first n have surely left. Throws
    // at the first that did not (the rest are not sent). False, with nothing sent, where the
    // device does not pace by itself: the caller then sends one message at a time and pauses.
    virtual bool PutPacedRun(std::span<const protocol::ConverterMessage> /*messages*/,
                             int /*milliseconds*/, const std::function<void(int sent)>& /*sent*/) {
        return false;
    }
};

} // namespace zelton::editor
