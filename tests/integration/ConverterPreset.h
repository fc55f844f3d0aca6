#pragma once
// The preset that the end-to-end send tests load into the converter, and the messages the
// converter must receive for it, written out here rather than taken from the code under test.

#include <array>
#include <cstdint>
#include <vector>

namespace zelton::test {

inline constexpr int kPresetMessages = 17;

// A preset whose bytes all differ, on channel 4 (byte 0 = 3).
inline constexpr std::array<std::uint8_t, kPresetMessages> kSentPreset = {
    3, 36, 7, 74, 1, 255, 11, 64, 65, 66, 20, 24, 3, 0x41, 0x1F, 0xEE, 0x0F};

// The converter's parameter message for byte i, on the preset's channel or on `channel` (0-15).
inline std::vector<std::uint8_t> ExpectedPresetMessage(int i,
                                                       std::uint8_t channel = kSentPreset[0]) {
    const std::uint8_t value = kSentPreset[static_cast<std::size_t>(i)];
    return {0xF0,
            0x70,
            0x7D,
            channel,
            static_cast<std::uint8_t>(35 + i),
            static_cast<std::uint8_t>(value >> 4),
            static_cast<std::uint8_t>(value & 0x0F),
            0xF7};
}

} // namespace zelton::test
