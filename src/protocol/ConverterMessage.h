#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelton::protocol {

using ConverterMessage = std::array<std::uint8_t, 8>;

inline constexpr int kFirstPresetParameter = 35; // byte i of a preset is parameter 35 + i
inline constexpr int kWriteToFlashParameter = 20;
inline constexpr int kWriteToFlashValue = 123;
inline constexpr int kChangeChannelParameter = 36;

// F0 70 7D, channel & 0x0F, parameter & 0x7F, value high nibble, value low nibble, F7.
// Only the low 8 bits of the value travel: -1 goes out as 0F 0F, 256 as 00 00.
[[nodiscard]] ConverterMessage BuildParameterMessage(int channel, int parameter, int value);
// Byte i of a preset as parameter 35 + i.
[[nodiscard]] ConverterMessage BuildPresetByteMessage(int channel, int byteIndex, int value);
[[nodiscard]] ConverterMessage BuildWriteToFlash(int channel);
// Channels here are 0..15 (the channel shown to the user minus 1), as for every message above.
// The command travels on the converter's old channel and carries the new one as its value, with
// the parameter number of byte 1: moving from channel 1 to 10 is BuildChangeChannel(0, 9).
[[nodiscard]] ConverterMessage BuildChangeChannel(int oldChannel, int newChannel);

// The messages of a bulk send of a preset: one per byte, bytes 0 to 16 in order.
[[nodiscard]] std::vector<ConverterMessage>
BuildPresetMessages(int channel, std::span<const std::uint8_t> preset);

} // namespace zelton::protocol
