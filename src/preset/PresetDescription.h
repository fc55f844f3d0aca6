#pragma once

#include "preset/PresetBytes.h"

#include <array>
#include <string>
#include <string_view>

namespace zelton {

// What each preset byte means to a musician, in words, for tools and views that explain a preset
// without the editor's window.

// Values as the editor's value labels show them: a stored byte outside a label's range is shown
// at the nearest limit (channel 1..16, note 0..127, duration 1..255).
[[nodiscard]] int ShownChannel(std::uint8_t channelByte);
[[nodiscard]] int ShownNote(std::uint8_t noteByte);
[[nodiscard]] int ShownDuration(std::uint8_t durationByte);

struct ByteDescription {
    int index = 0;
    std::uint8_t value = 0;
    std::string_view label; // short name of the setting, such as "Clock divider"
    std::string meaning;    // the value in words, such as "divide by 24, \"  4 Bpm \""
};

// Index outside 0..16: an empty label and meaning.
[[nodiscard]] std::string_view ByteLabel(int index);
[[nodiscard]] ByteDescription DescribeByte(const PresetBlock& preset, int index);
[[nodiscard]] std::array<ByteDescription, kPresetSize> DescribePreset(const PresetBlock& preset);

// The value of byte `index` in words as it reads after the setting's name: the meaning above,
// save that a controller is its number and name alone ("74 Sound Brightness").
[[nodiscard]] std::string ValueInWords(int index, std::uint8_t value);
// The setting and its value, "CV0 controller = 74 Sound Brightness"; empty outside 0..16.
[[nodiscard]] std::string SettingInWords(int index, std::uint8_t value);
// The switch that bit `bit` of a switch byte (13 to 16) stands for, such as "velocity to CV1"
// or "GATE0 trigger/retrigger mode"; empty for a bit no switch uses.
[[nodiscard]] std::string SwitchName(int index, int bit);

} // namespace zelton
