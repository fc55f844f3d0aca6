#include "protocol/ShortMessage.h"

namespace zelton::protocol {
namespace {

constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kSystemMessages = 0xF0;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr unsigned kChannelMask = 0x0F;
constexpr unsigned kDataMask = 0x7F;

std::uint8_t Status(std::uint8_t kind, int channel) {
    return static_cast<std::uint8_t>(kind | (static_cast<unsigned>(channel) & kChannelMask));
}

std::uint8_t Data(int value) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & kDataMask);
}

} // namespace

std::uint32_t PackShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return static_cast<std::uint32_t>(status) | static_cast<std::uint32_t>(data1) << 8 |
           static_cast<std::uint32_t>(data2) << 16;
}

ShortMessage UnpackShortMessage(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed & 0xFFu),
            static_cast<std::uint8_t>((packed >> 8) & 0xFFu),
            static_cast<std::uint8_t>((packed >> 16) & 0xFFu)};
}

int ShortMessageLength(std::uint8_t status) {
    if (!(status & kStatusBit))
        return 0;
    if (status < kSystemMessages) {
        switch (status & 0xF0) {
        case 0xC0: // program change
        case 0xD0: // channel pressure
            return 2;
        default: // note off/on, poly pressure, control change, pitch bend
            return 3;
        }
    }
    switch (status) {
    case 0xF0: // System Exclusive start and end belong to long messages only
    case 0xF7:
        return 0;
    case 0xF1: // MIDI time code quarter frame
    case 0xF3: // song select
        return 2;
    case 0xF2: // song position pointer
        return 3;
    default: // tune request, real-time messages and the undefined system statuses
        return 1;
    }
}

ShortMessage BuildControlChange(int channel, int controller, int value) {
    return {Status(kControlChange, channel), Data(controller), Data(value)};
}

ShortMessage BuildProgramChange(int channel, int program) {
    return {Status(kProgramChange, channel), Data(program), 0};
}

} // namespace zelton::protocol
