/*
 * Checks DescribePreset and DescribeByte, which turn each preset byte into a label and a meaning
 * in words. It also checks the helpers they rely on: the Shown functions that clamp a value to
 * what the editor shows, SettingInWords for one label-and-value line, and SwitchName for a single
 * bit. An out-of-range value is described as the clamp shows it, with a note, and bits that no
 * switch uses are listed in hex.
 */
#include "preset/PresetDescription.h"

#include <gtest/gtest.h>

namespace zelton {
namespace {

TEST(PresetDescriptionTest, StartPresetInWords) {
    // The meaning of each byte of kStartPreset, in byte order. The mode byte has all four Cc
    // switches on, and every other switch is off.
    const std::array<const char*, kPresetSize> expected = {
        "MIDI channel 1",
        "C -1",
        "none",
        "none",
        "none",
        "none",
        "none",
        "none",
        "none",
        "none",
        "trigger fires at 12",
        "divide MIDI clock by 24, \"  4 Bpm \"",
        "trigger pulse of 1",
        "Mono; Cc switches: output 0 on, output 1 on, output 2 on, output 3 on",
        "trigger/retrigger mode: GATE0 off, GATE1 off, GATE2 off, GATE3 off; start/stop gate is "
        "a trigger: off",
        "velocity to CV1 off, CV2 off (PIC 18F2320 firmware only), CV3 off; pitch bend to CV1 "
        "off, CV2 off, CV3 off",
        "5V switch: CV0 off, CV1 off, CV2 off, CV3 off",
    };
    // Each entry carries its own index, raw value and label, so each text is checked against the
    // byte it came from.
    const auto described = DescribePreset(kStartPreset);
    for (int i = 0; i < kPresetSize; ++i) {
        const auto& byte = described[static_cast<std::size_t>(i)];
        EXPECT_EQ(byte.index, i);
        EXPECT_EQ(byte.value, kStartPreset[static_cast<std::size_t>(i)]);
        EXPECT_EQ(byte.label, ByteLabel(i));
        EXPECT_FALSE(byte.label.empty());
        EXPECT_EQ(byte.meaning, expected[static_cast<std::size_t>(i)]) << "byte " << i;
    }
}

struct Case {
    int index;
    std::uint8_t value;
    const char* meaning;
};

class DescribeByteTest : public testing::TestWithParam<Case> {};

TEST_P(DescribeByteTest, ValueInWords) {
    // Only one byte differs from the start preset, so each case exercises one description while
    // the rest of the preset stays at its start values.
    PresetBlock preset = kStartPreset;
    preset[static_cast<std::size_t>(GetParam().index)] = GetParam().value;
    EXPECT_EQ(DescribeByte(preset, GetParam().index).meaning, GetParam().meaning);
}

// Bit traces: trigger byte 0x12 sets bits 1 and 4, which are GATE1 and the start/stop trigger.
// Modulation byte 0x24 sets bits 2 and 5, velocity to CV2 and pitch bend to CV1. Mode byte 0xA8
// sets bits 7, 5 and 3, which gives Poly4 with the output 3 switch. 0x10 and 0x11 set only bits
// that no switch uses.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DescribeByteTest,
    testing::Values(
        Case{kChannel, 15, "MIDI channel 16"},
        Case{kChannel, 20, "MIDI channel 16 (out of range: the editor shows channel 16)"},
        Case{kNoteRef, 61, "C#3"},
        Case{kNoteRef, 200, "G 8 (out of range: the editor shows note 127)"},
        Case{kCcCv1, 7, "controller 7 Volume (coarse)"},
        Case{kCcGate3, 64, "controller 64 Hold Pedal (on/off)"}, Case{kCcCv0, 3, "controller 3"},
        Case{kCcGate0, 127, "controller 127 Poly Operation"},
        Case{kCcCv2, 200, "no controller (out of range: the editor shows no list entry)"},
        Case{kClockDivider, 96, "divide MIDI clock by 96, \"  1 Bpm \""},
        Case{kClockDivider, 3, "divide MIDI clock by 3, \" 32 Bpm \""},
        Case{kClockDivider, 25, "divide MIDI clock by 25, \" Div by N \""},
        Case{kTriggerDuration, 0, "trigger pulse of 1 (out of range: the editor shows 1)"},
        Case{kModeByte, 0xC1,
             "Multi2; Cc switches: output 0 on, output 1 off, output 2 off, output 3 off"},
        Case{kModeByte, 0xA8,
             "Poly4 (PIC 18F2320 firmware only); Cc switches: output 0 off, "
             "output 1 off, output 2 off, output 3 on"},
        Case{kModeByte, 0x10,
             "Mono; Cc switches: output 0 off, output 1 off, output 2 off, "
             "output 3 off; unused bits set: 0x10"},
        Case{kTriggerByte, 0x12,
             "trigger/retrigger mode: GATE0 off, GATE1 on, GATE2 off, "
             "GATE3 off; start/stop gate is a trigger: on"},
        Case{kModulationByte, 0x24,
             "velocity to CV1 off, CV2 on (PIC 18F2320 firmware only), "
             "CV3 off; pitch bend to CV1 on, CV2 off, CV3 off"},
        Case{kModulationByte, 0xC8,
             "velocity to CV1 off, CV2 off (PIC 18F2320 firmware only), "
             "CV3 on; pitch bend to CV1 off, CV2 on, CV3 on"},
        Case{kModulationByte, 0x11,
             "velocity to CV1 off, CV2 off (PIC 18F2320 firmware only), "
             "CV3 off; pitch bend to CV1 off, CV2 off, CV3 off; unused "
             "bits set: 0x11"},
        Case{kRangeByte, 0x09, "5V switch: CV0 on, CV1 off, CV2 off, CV3 on"}));

// The channel byte counts from 0, so the shown channel is one higher and is held at 16. The note
// is held at 127, and a trigger duration of 0 is shown as 1.
TEST(PresetDescriptionTest, ShownValuesFollowTheLabelLimits) {
    EXPECT_EQ(ShownChannel(0), 1);
    EXPECT_EQ(ShownChannel(15), 16);
    EXPECT_EQ(ShownChannel(16), 16);
    EXPECT_EQ(ShownChannel(255), 16);
    EXPECT_EQ(ShownNote(127), 127);
    EXPECT_EQ(ShownNote(128), 127);
    EXPECT_EQ(ShownDuration(0), 1);
    EXPECT_EQ(ShownDuration(255), 255);
}

// A setting as the MIDI monitor names it: the same words, a controller by number and name.
TEST(PresetDescriptionTest, SettingInWords) {
    struct SettingCase {
        int index;
        std::uint8_t value;
        const char* words;
    };
    // Each result is the byte's label, " = " and its meaning. A controller of 255 reads plainly
    // "none", while 200 carries the out-of-range note.
    for (const SettingCase& c : {
             SettingCase{kCcCv0, 74, "CV0 controller = 74 Sound Brightness"},
             SettingCase{kCcGate2, 255, "GATE2 controller = none"},
             SettingCase{kCcCv1, 3, "CV1 controller = 3"},
             SettingCase{kCcCv3, 200,
                         "CV3 controller = no controller (out of range: the editor shows no list "
                         "entry)"},
             SettingCase{kChannel, 2, "Channel = MIDI channel 3"},
             SettingCase{kNoteRef, 60, "Lowest note = C 3"},
             SettingCase{kClockDivider, 24,
                         "Clock divider = divide MIDI clock by 24, \"  4 Bpm \""},
         }) {
        EXPECT_EQ(SettingInWords(c.index, c.value), c.words);
    }
    // Index 17 lies past the last byte, so there is no label and the words are empty.
    EXPECT_EQ(SettingInWords(17, 0), "");
}

TEST(PresetDescriptionTest, SwitchNames) {
    struct SwitchCase {
        int index;
        int bit;
        const char* name;
    };
    // A bit without a switch gets an empty name: bit 5 of the mode byte is a mode bit, bit 4 of
    // the modulation byte is unused, and the clock divider has no switches.
    for (const SwitchCase& c : {
             SwitchCase{kModeByte, 2, "Cc switch of output 2"},
             SwitchCase{kModeByte, 5, ""},
             SwitchCase{kTriggerByte, 1, "GATE1 trigger/retrigger mode"},
             SwitchCase{kTriggerByte, 4, "start/stop gate as a trigger"},
             SwitchCase{kModulationByte, 2, "velocity to CV2"},
             SwitchCase{kModulationByte, 7, "pitch bend to CV3"},
             SwitchCase{kModulationByte, 4, ""},
             SwitchCase{kRangeByte, 0, "5V switch of CV0"},
             SwitchCase{kClockDivider, 0, ""},
         }) {
        EXPECT_EQ(SwitchName(c.index, c.bit), c.name) << c.index << " bit " << c.bit;
    }
}

// An index past the end and a negative index both give empty text instead of failing.
TEST(PresetDescriptionTest, IndexOutsideThePresetDescribesNothing) {
    EXPECT_TRUE(ByteLabel(17).empty());
    EXPECT_TRUE(DescribeByte(kStartPreset, -1).meaning.empty());
}

} // namespace
} // namespace zelton
