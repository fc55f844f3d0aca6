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

} // namespace zelton
