#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zelton {

inline constexpr int kClockPresetCount = 7;
inline constexpr int kDivideByNItem = 6;

// "  1 Bpm " ... " 32 Bpm ", " Div by N ", blanks included.
[[nodiscard]] const std::array<std::string_view, kClockPresetCount>& ClockPresetTexts();
// Divider of items 0..5 (96, 48, 24, 12, 6, 3); nothing for item 6 or any other item.
[[nodiscard]] std::optional<int> DividerForClockPreset(int item);
// Item that shows a divider: 0..5 for the preset dividers, 6 for any other.
[[nodiscard]] int ClockPresetForDivider(int divider);

} // namespace zelton
