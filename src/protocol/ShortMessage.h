#pragma once

#include <cstdint>

namespace zelton::protocol {

struct ShortMessage {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// status | data1 << 8 | data2 << 16, the top byte zero.
[[nodiscard]] std::uint32_t PackShortMessage(std::uint8_t status, std::uint8_t data1,
                                             std::uint8_t data2);
[[nodiscard]] ShortMessage UnpackShortMessage(std::uint32_t packed);
// Number of bytes a status byte puts on the wire (status included): 3 for note and controller
// messages, 2 for program change and channel pressure, 1 for real-time messages; 0 for a data
// byte and for the System Exclusive bytes 0xF0 and 0xF7, which never travel as a short message.
[[nodiscard]] int ShortMessageLength(std::uint8_t status);

// Channel messages; channel 0..15 (the channel shown minus 1), data bytes limited to 7 bits so
// that none can pose as a status byte.
// Control change 0xB0 + channel, controller, value.
[[nodiscard]] ShortMessage BuildControlChange(int channel, int controller, int value);
// Program change 0xC0 + channel, program; the second data byte is 0 and is not sent.
[[nodiscard]] ShortMessage BuildProgramChange(int channel, int program);

} // namespace zelton::protocol
