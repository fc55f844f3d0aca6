#pragma once

#include <chrono>
#include <cstdint>

namespace zelton::editor {

// What the sending operations need from an output port: a short message as status and two data
// bytes, and a long message the port copies before it returns. A failing port throws
// midi::EmidioutputError, which the sending operations let through to the caller.
class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    virtual void PutLong(const std::uint8_t* bytes, std::uint16_t length) = 0;
    // Returns once every long message handed over so far has gone out to the device, or after
    // the timeout when the device does not report it. Processes no window events.
    virtual void WaitUntilSent(std::chrono::milliseconds timeout) = 0;
};

} // namespace zelton::editor
