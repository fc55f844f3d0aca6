#pragma once

#include <cstdint>

namespace zelton::editor {

// What the sending operations need from an output port: a short message as status and two data
// bytes, and a long message the port copies before it returns. A failing port throws
// midi::EmidioutputError, which the sending operations let through to the caller.
class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Returns once the bytes are on the wire (the MIDI service's promise), so a pause the caller
    // makes afterwards separates the messages on the wire too.
    virtual void PutLong(const std::uint8_t* bytes, std::uint16_t length) = 0;
};

} // namespace zelton::editor
