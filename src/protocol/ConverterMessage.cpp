/*
 * Builds the eight-byte system-exclusive messages that set one parameter on a converter. Every
 * builder ends in BuildParameterMessage, which places the channel, the parameter and the value
 * split into two four-bit halves between the start byte, two header bytes and the end byte. Preset
 * bytes map to parameters counted up from kFirstPresetParameter, and BuildPresetMessages makes one
 * message per byte, in order.
 */
#include "protocol/ConverterMessage.h"

namespace zelton::protocol {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kHeader1 = 0x70;
constexpr std::uint8_t kHeader2 = 0x7D;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr unsigned kChannelMask = 0x0F;
constexpr unsigned kParameterMask = 0x7F;

} // namespace

ConverterMessage BuildParameterMessage(int channel, int parameter, int value) {
    // Unsigned arithmetic keeps the low bits of negative numbers: -1 becomes 0xFF.
    const unsigned byte = static_cast<unsigned>(value) & 0xFFu;
    // The masks and the split keep every data byte below 0x80: value 200 (0xC8) goes out as 0x0C
    // then 0x08, and channel 17 becomes 1.
    return {kSysExStart,
            kHeader1,
            kHeader2,
            static_cast<std::uint8_t>(static_cast<unsigned>(channel) & kChannelMask),
            static_cast<std::uint8_t>(static_cast<unsigned>(parameter) & kParameterMask),
            static_cast<std::uint8_t>(byte >> 4),
            static_cast<std::uint8_t>(byte & 0x0Fu),
            kSysExEnd};
}

ConverterMessage BuildPresetByteMessage(int channel, int byteIndex, int value) {
    // The sum is masked to 7 bits like any parameter, so an index past the range wraps instead of
    // spilling into the high bit.
    return BuildParameterMessage(channel, kFirstPresetParameter + byteIndex, value);
}

ConverterMessage BuildWriteToFlash(int channel) {
    return BuildParameterMessage(channel, kWriteToFlashParameter, kWriteToFlashValue);
}

ConverterMessage BuildChangeChannel(int oldChannel, int newChannel) {
    // Addressed on oldChannel, with newChannel carried as the value.
    return BuildParameterMessage(oldChannel, kChangeChannelParameter, newChannel);
}

std::vector<ConverterMessage> BuildPresetMessages(int channel,
                                                  std::span<const std::uint8_t> preset) {
    std::vector<ConverterMessage> messages;
    messages.reserve(preset.size());
    for (std::size_t i = 0; i < preset.size(); ++i)
        messages.push_back(BuildPresetByteMessage(channel, static_cast<int>(i), preset[i]));
    return messages;
}

} // namespace zelton::protocol
