/*
 * DescribeMessage turns one MIDI message's bytes into a line of words by testing its shape in a
 * fixed order: empty input, the converter's exact eight-byte parameter message, any other System
 * Exclusive, a data byte or lone F7, the system statuses, and finally channel messages. Converter
 * parameters in the preset range are worded by SettingInWords, and the write-to-flash and
 * change-of-channel commands are named. The MessageContext decides two things: whether a
 * parameter-36 message is a channel change, and whether outgoing messages on the patch bay's
 * channel get KTZ2 names. Data bytes missing from a short message read as 0.
 */
#include "protocol/MessageMeaning.h"

#include "preset/ControllerNames.h"
#include "preset/NoteName.h"
#include "preset/PresetBytes.h"
#include "preset/PresetDescription.h"
#include "protocol/ConverterMessage.h"
#include "protocol/PatchBayMessage.h"

#include <string_view>

namespace zelton::protocol {
namespace {

constexpr std::uint8_t kSysexStart = 0xF0;
constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kConverterHeader1 = 0x70;
constexpr std::uint8_t kConverterHeader2 = 0x7D;
constexpr std::size_t kConverterMessageSize = std::tuple_size_v<ConverterMessage>;
// Pitch bend is 14 bits, low seven first; data 00 40 gives 0x40 << 7 = 8192, which is worded as no
// bend.
constexpr int kPitchBendCentre = 8192;

// The wire's nibble 0..15 is shown as 1..16, so nibble 9 gives ", channel 10".
std::string Channel(int channelNibble) {
    return ", channel " + std::to_string(channelNibble + 1);
}

std::string Note(std::uint8_t note) {
    return NoteName(note, true);
}

// An empty or all-blank name yields an empty view.
std::string_view TrimTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// A blank name leaves just "Controller 3".
std::string ControllerText(std::uint8_t controller) {
    std::string text = "Controller " + std::to_string(controller);
    const std::string_view name = TrimTrailingBlanks(ControllerName(controller));
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

// The size must be exactly eight, so a longer System Exclusive with the same header goes to
// DescribeSysex instead.
bool IsConverterMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kConverterMessageSize || bytes[0] != kSysexStart ||
        bytes[1] != kConverterHeader1 || bytes[2] != kConverterHeader2 || bytes[7] != kSysexEnd) {
        return false;
    }
    // The channel and both nibbles are four bits wide, the parameter seven.
    return bytes[3] <= 0x0F && bytes[4] < kStatusBit && bytes[5] <= 0x0F && bytes[6] <= 0x0F;
}

std::string DescribeConverterMessage(std::span<const std::uint8_t> bytes, bool channelChange) {
    const int channel = bytes[3];
    const int parameter = bytes[4];
    // The value is rebuilt from its two nibbles: 01 08 gives 0x18 = 24.
    const auto value = static_cast<std::uint8_t>(bytes[5] << 4 | bytes[6]);
    // Parameter 20 with any value other than 123 falls through to the checks below.
    if (parameter == kWriteToFlashParameter && value == kWriteToFlashValue)
        return "write to flash" + Channel(channel);
    // Parameter 36 is also byte 1 of a preset, so only the sender's flag picks this reading; value
    // 9 gives "change of channel to 10".
    if (channelChange && parameter == kChangeChannelParameter)
        return "change of channel to " + std::to_string(value + 1) + Channel(channel);
    // Parameter 0x2E = 46 gives index 11, which is worded as that preset byte's setting.
    const int index = parameter - kFirstPresetParameter;
    if (index >= 0 && index < kPresetSize)
        return SettingInWords(index, value) + Channel(channel);
    return "converter parameter " + std::to_string(parameter) + " = " + std::to_string(value) +
           Channel(channel);
}

// Only reached with bytes[0] == F0, so back() has an element; the count includes F0 and F7.
std::string DescribeSysex(std::span<const std::uint8_t> bytes) {
    std::string text = "System Exclusive, " + std::to_string(bytes.size()) + " bytes";
    if (bytes.back() != kSysexEnd)
        text += ", without its end";
    return text;
}

std::string DescribeSystem(std::span<const std::uint8_t> bytes) {
    // Missing data bytes read as 0, so a truncated F2 or F3 is still worded.
    const auto data = [&](std::size_t i) { return i < bytes.size() ? int{bytes[i]} : 0; };
    switch (bytes[0]) {
    case 0xF1:
        return "MIDI time code quarter frame " + std::to_string(data(1));
    case 0xF2:
        // F2 10 01 gives 16 | 1 << 7 = 144.
        return "Song position " + std::to_string(data(1) | data(2) << 7);
    case 0xF3:
        return "Song select " + std::to_string(data(1));
    case 0xF6:
        return "Tune request";
    case 0xF8:
        return "Clock";
    case 0xFA:
        return "Start";
    case 0xFB:
        return "Continue";
    case 0xFC:
        return "Stop";
    case 0xFE:
        return "Active sensing";
    case 0xFF:
        return "Reset";
    default:
        return "undefined system message";
    }
}

std::string DescribeChannelMessage(std::span<const std::uint8_t> bytes,
                                   MessageDirection direction) {
    const std::uint8_t status = bytes[0];
    const int channel = status & 0x0F;
    const std::uint8_t data1 = bytes.size() > 1 ? bytes[1] : 0;
    const std::uint8_t data2 = bytes.size() > 2 ? bytes[2] : 0;
    // What the editor sends on the patch bay's channel is meant for the patch bay.
    const bool toPatchBay = direction == MessageDirection::Out && channel == kPatchBayChannel;
    switch (status & 0xF0) {
    case 0x80:
        return "Note off " + Note(data1) + ", velocity " + std::to_string(data2) + Channel(channel);
    case 0x90:
        // By MIDI convention, a note on with velocity 0 is a note off.
        if (data2 == 0)
            return "Note off " + Note(data1) + " (note on, velocity 0)" + Channel(channel);
        return "Note on " + Note(data1) + ", velocity " + std::to_string(data2) + Channel(channel);
    case 0xA0:
        return "Key pressure " + Note(data1) + " = " + std::to_string(data2) + Channel(channel);
    case 0xB0:
        // Values above 1 are not on or off, so they are shown as numbers.
        if (toPatchBay && data1 == kMergeController) {
            return data2 <= 1 ? std::string("KTZ2 merge ") + (data2 == 1 ? "on" : "off")
                              : "KTZ2 merge = " + std::to_string(data2);
        }
        return ControllerText(data1) + " = " + std::to_string(data2) + Channel(channel);
    case 0xC0:
        if (toPatchBay)
            return "KTZ2 input " + std::to_string(data1);
        return "Program change " + std::to_string(data1) + Channel(channel);
    case 0xD0:
        return "Channel pressure " + std::to_string(data1) + Channel(channel);
    default: { // 0xE0, pitch bend
        // E0 7F 7F gives 16383 - 8192 = +8191; E0 00 00 gives -8192.
        const int bend = (data1 | data2 << 7) - kPitchBendCentre;
        return "Pitch bend " + std::string(bend > 0 ? "+" : "") + std::to_string(bend) +
               Channel(channel);
    }
    }
}

} // namespace

std::string DescribeMessage(std::span<const std::uint8_t> bytes, MessageContext context) {
    if (bytes.empty())
        return "no bytes";
    // This check must come before the F0 test, because a converter message also starts with F0.
    if (IsConverterMessage(bytes))
        return DescribeConverterMessage(bytes, context.channelChange);
    const std::uint8_t status = bytes[0];
    if (status == kSysexStart)
        return DescribeSysex(bytes);
    // This covers a data byte (top bit clear) and an F7 that arrives without an F0.
    if (!(status & kStatusBit) || status == kSysexEnd)
        return "data without a status byte";
    if (status >= 0xF0)
        return DescribeSystem(bytes);
    return DescribeChannelMessage(bytes, context.direction);
}

} // namespace zelton::protocol
