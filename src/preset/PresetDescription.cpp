/*
 * Turns the 17 bytes of a preset into labelled English text. DescribeByte pairs a byte's label
 * with Meaning, which dispatches on the byte index to a describer for that byte, and
 * DescribePreset does this for each index. The describers print the value the editor would
 * display, using the Shown* clamps, and add an out-of-range note when the stored byte differs from
 * it. They also list switch bits as on or off and report any bits set outside the masks in use.
 * ValueInWords and SettingInWords give a shorter form without the word controller, and SwitchName
 * names a single switch bit.
 */
#include "preset/PresetDescription.h"

#include "preset/ClockPresets.h"
#include "preset/ControllerNames.h"
#include "preset/NoteName.h"
#include "preset/PlayMode.h"

#include <algorithm>
#include <cstdio>

namespace zelton {
namespace {

constexpr int kChannelCount = 16;
constexpr int kHighestNote = 127;
constexpr int kShortestDuration = 1;

constexpr std::array<std::string_view, kPresetSize> kLabels = {
    "Channel",          "Lowest note",       "CV0 controller",
    "CV1 controller",   "CV2 controller",    "CV3 controller",
    "GATE0 controller", "GATE1 controller",  "GATE2 controller",
    "GATE3 controller", "Trigger threshold", "Clock divider",
    "Trigger duration", "Play mode, Cc",     "Trig",
    "Velocity, bend",   "5V range",
};

constexpr std::string_view kPic18Only = " (PIC 18F2320 firmware only)";

// Bits of the switch bytes; bits outside these masks are never set by the editor.
constexpr std::uint8_t kCcSwitchBits = kCcSwitchMask;
constexpr std::uint8_t kStartStopTriggerBit = 0x10;
constexpr std::uint8_t kTriggerBits = 0x1F;
constexpr std::uint8_t kModulationBits = 0xEE;
constexpr std::uint8_t kRangeBits = 0x0F;
constexpr int kFirstVelocityBit = 0; // velocity to CVn is bit n, n = 1..3
constexpr int kFirstBendBit = 4;     // pitch bend to CVn is bit 4 + n

// Eight chars hold "0x", two hex digits and the terminator; a uint8_t never needs more than two
// digits.
std::string Hex(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string_view OnOff(std::uint8_t byte, int bit) {
    return (byte >> bit) & 1 ? "on" : "off";
}

// An empty or all-blank text gives an empty view, so ControllerWords then adds no blank after the
// number.
std::string_view TrimTrailingBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string OutOfRange(std::string_view shown) {
    return " (out of range: the editor shows " + std::string(shown) + ")";
}

// Only bits outside used are reported: byte 0x35 against used 0x0F reports 0x30, and a byte with
// no such bits adds nothing.
std::string UnusedBits(std::uint8_t byte, std::uint8_t used) {
    const auto unused = static_cast<std::uint8_t>(byte & ~used);
    return unused ? "; unused bits set: " + Hex(unused) : std::string{};
}

std::string DescribeChannel(std::uint8_t byte) {
    // Byte 0 shows as channel 1; byte 20 clamps to 16 and gets a note that the editor shows
    // channel 16.
    const int shown = ShownChannel(byte);
    std::string text = "MIDI channel " + std::to_string(shown);
    if (byte >= kChannelCount)
        text += OutOfRange("channel " + std::to_string(shown));
    return text;
}

std::string DescribeNote(std::uint8_t byte) {
    // Byte 200 shows as note 127, "G 8", with a note that the editor shows note 127.
    const int shown = ShownNote(byte);
    std::string text = NoteName(shown, true);
    if (byte > kHighestNote)
        text += OutOfRange("note " + std::to_string(shown));
    return text;
}

// True only for 0..127: 255 is excluded first, and ControllerItemForByte gives -1 for 128..254.
bool IsController(std::uint8_t byte) {
    return byte != kNoController && ControllerItemForByte(byte) >= 0;
}

// "74 Sound Brightness", "3" for a controller without a name, "none", or the out-of-range note.
std::string ControllerWords(std::uint8_t byte) {
    // Byte 150 gives "no controller" with an out-of-range note, and 64 gives "64 Hold Pedal
    // (on/off)" with the trailing blanks of its name dropped.
    if (byte == kNoController)
        return "none";
    if (!IsController(byte))
        return "no controller" + OutOfRange("no list entry");
    const std::string_view name = TrimTrailingBlanks(ControllerName(byte));
    std::string text = std::to_string(byte);
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

std::string DescribeController(std::uint8_t byte) {
    // Only real controllers get the "controller " prefix, so 255 reads "none" and not "controller
    // none".
    return IsController(byte) ? "controller " + ControllerWords(byte) : ControllerWords(byte);
}

bool IsControllerByte(int index) {
    return index >= kCcCv0 && index <= kCcGate3;
}

std::string DescribeDivider(std::uint8_t byte) {
    // ClockPresetForDivider gives 6 for any divider outside the presets, so the index stays within
    // the seven texts: 24 picks "  4 Bpm " and 5 picks " Div by N ".
    const auto& texts = ClockPresetTexts();
    return "divide MIDI clock by " + std::to_string(byte) + ", \"" +
           std::string(texts[static_cast<std::size_t>(ClockPresetForDivider(byte))]) + "\"";
}

std::string DescribeDuration(std::uint8_t byte) {
    // Byte 0 shows as 1 and gets an out-of-range note.
    const int shown = ShownDuration(byte);
    std::string text = "trigger pulse of " + std::to_string(shown);
    if (byte < kShortestDuration)
        text += OutOfRange(std::to_string(shown));
    return text;
}

std::string DescribeMode(std::uint8_t byte) {
    const int state = PlayModeState(byte);
    std::string text(PlayModeName(state));
    // States above Multi4, that is Poly2 and Poly4, get the PIC 18F2320 note.
    if (state > kMaxPlayModePic16)
        text += kPic18Only;
    text += "; Cc switches: output 0 " + std::string(OnOff(byte, 0));
    for (int output = 1; output < 4; ++output)
        text += ", output " + std::to_string(output) + " " + std::string(OnOff(byte, output));
    // The play-mode bits 5..7 and the Cc bits 0..3 make the mask 0xEF, so only bit 4 can be
    // reported as unused.
    return text + UnusedBits(byte, kPlayModeMask | kCcSwitchBits);
}

std::string DescribeTrigger(std::uint8_t byte) {
    std::string text = "trigger/retrigger mode: GATE0 " + std::string(OnOff(byte, 0));
    for (int gate = 1; gate < 4; ++gate)
        text += ", GATE" + std::to_string(gate) + " " + std::string(OnOff(byte, gate));
    text += "; start/stop gate is a trigger: ";
    text += (byte & kStartStopTriggerBit) ? "on" : "off";
    return text + UnusedBits(byte, kTriggerBits);
}

std::string DescribeModulation(std::uint8_t byte) {
    std::string velocity = "velocity to";
    std::string bend = "pitch bend to";
    // Velocity to CVn is read from bit n and bend from bit 4 + n, so bits 0 and 4 are never shown;
    // kModulationBits 0xEE reports them as unused.
    for (int cv = 1; cv < 4; ++cv) {
        const std::string_view separator = cv == 1 ? " " : ", ";
        velocity += std::string(separator) + "CV" + std::to_string(cv) + " " +
                    std::string(OnOff(byte, kFirstVelocityBit + cv));
        // Only the velocity switch of CV2 carries the PIC 18F2320 note.
        if (cv == 2)
            velocity += kPic18Only;
        bend += std::string(separator) + "CV" + std::to_string(cv) + " " +
                std::string(OnOff(byte, kFirstBendBit + cv));
    }
    return velocity + "; " + bend + UnusedBits(byte, kModulationBits);
}

std::string DescribeRange(std::uint8_t byte) {
    std::string text = "5V switch: CV0 " + std::string(OnOff(byte, 0));
    for (int cv = 1; cv < 4; ++cv)
        text += ", CV" + std::to_string(cv) + " " + std::string(OnOff(byte, cv));
    return text + UnusedBits(byte, kRangeBits);
}

std::string Meaning(std::uint8_t value, int index) {
    switch (index) {
    case kChannel:
        return DescribeChannel(value);
    case kNoteRef:
        return DescribeNote(value);
    case kCcCv0:
    case kCcCv1:
    case kCcCv2:
    case kCcCv3:
    case kCcGate0:
    case kCcGate1:
    case kCcGate2:
    case kCcGate3:
        return DescribeController(value);
    case kTriggerThreshold:
        return "trigger fires at " + std::to_string(value);
    case kClockDivider:
        return DescribeDivider(value);
    case kTriggerDuration:
        return DescribeDuration(value);
    case kModeByte:
        return DescribeMode(value);
    case kTriggerByte:
        return DescribeTrigger(value);
    case kModulationByte:
        return DescribeModulation(value);
    case kRangeByte:
        return DescribeRange(value);
    default:
        return {};
    }
}

} // namespace

// channelByte + 1 is computed in int, so 255 gives 256 and clamps to 16 instead of wrapping to 0.
int ShownChannel(std::uint8_t channelByte) {
    return std::clamp(channelByte + 1, 1, kChannelCount);
}

int ShownNote(std::uint8_t noteByte) {
    return std::min<int>(noteByte, kHighestNote);
}

int ShownDuration(std::uint8_t durationByte) {
    return std::max<int>(durationByte, kShortestDuration);
}

std::string_view ByteLabel(int index) {
    if (index < 0 || index >= kPresetSize)
        return {};
    return kLabels[static_cast<std::size_t>(index)];
}

ByteDescription DescribeByte(const PresetBlock& preset, int index) {
    if (index < 0 || index >= kPresetSize)
        return {};
    const std::uint8_t value = preset[static_cast<std::size_t>(index)];
    return {index, value, ByteLabel(index), Meaning(value, index)};
}

std::string ValueInWords(int index, std::uint8_t value) {
    // Controller bytes skip the prefix that Meaning adds, so a setting reads "CV0 controller = 7
    // Volume (coarse)"; an index outside 0..16 gives empty text.
    if (IsControllerByte(index))
        return ControllerWords(value);
    return Meaning(value, index);
}

std::string SettingInWords(int index, std::uint8_t value) {
    if (index < 0 || index >= kPresetSize)
        return {};
    return std::string(ByteLabel(index)) + " = " + ValueInWords(index, value);
}

std::string SwitchName(int index, int bit) {
    const std::string number = std::to_string(bit);
    switch (index) {
    case kModeByte:
        if (bit < 4)
            return "Cc switch of output " + number;
        break;
    case kTriggerByte:
        if (bit < 4)
            return "GATE" + number + " trigger/retrigger mode";
        if (bit == 4)
            return "start/stop gate as a trigger";
        break;
    case kModulationByte:
        // Subtracting kFirstVelocityBit (0) leaves bits 1..3 as CV1..3; for bend, bits 5..7 minus
        // 4 give CV1..3.
        if (bit >= 1 && bit <= 3)
            return "velocity to CV" + std::to_string(bit - kFirstVelocityBit);
        if (bit >= 5 && bit <= 7)
            return "pitch bend to CV" + std::to_string(bit - kFirstBendBit);
        break;
    case kRangeByte:
        if (bit < 4)
            return "5V switch of CV" + number;
        break;
    default:
        break;
    }
    // Bits with no switch, and every bit of the other bytes, give an empty name.
    return {};
}

std::array<ByteDescription, kPresetSize> DescribePreset(const PresetBlock& preset) {
    std::array<ByteDescription, kPresetSize> all;
    for (int i = 0; i < kPresetSize; ++i)
        all[static_cast<std::size_t>(i)] = DescribeByte(preset, i);
    return all;
}

} // namespace zelton
