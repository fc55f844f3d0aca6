#pragma once

#include <array>
#include <cstdint>

namespace zelton::protocol {

using ConverterMessage = std::array<std::uint8_t, 8>;

inline constexpr int kFirstPresetParameter = 35; // byte i of a preset is parameter 35 + i
inline constexpr int kWriteToFlashParameter = 20;
inline constexpr int kWriteToFlashValue = 123;
inline constexpr int kChangeChannelParameter = 36;

// F0 70 7D, channel & 0x0F, parameter & 0x7F, value high nibble, value low nibble, F7.
// Only the low 8 bits of the value travel: -1 goes out as 0F 0F, 256 as 00 00.
[[nodiscard]] ConverterMessage BuildParameterMessage(int channel, int parameter, int value);
[[nodiscard]] ConverterMessage BuildPresetByteMessage(int channel, int byteIndex, int value);
[[nodiscard]] ConverterMessage BuildWriteToFlash(int channel);
// Sent on the converter's old channel, carrying the new channel - 1.
[[nodiscard]] ConverterMessage BuildChangeChannel(int oldChannel, int newChannel);

} // namespace zelton::protocol
