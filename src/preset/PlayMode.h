#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelton {

enum PlayMode : int { kMono = 0, kMulti2 = 1, kMulti4 = 2, kPoly2 = 3, kPoly4 = 4 };

inline constexpr int kPlayModeCount = 5;
inline constexpr std::uint8_t kPlayModeMask = 0xE0;
inline constexpr std::uint8_t kCcSwitchMask = 0x0F;
inline constexpr int kMaxPlayModePic18 = kPoly4;  // PIC 18F2320 - 40MHz
inline constexpr int kMaxPlayModePic16 = kMulti4; // PIC 16F876 - 20MHz

// "Mono", "Multi2", "Multi4", "Poly2", "Poly4".
[[nodiscard]] std::string_view PlayModeName(int state);
// Code of byte 13 for a label state: 0x00, 0x40, 0x60, 0x80, 0xA0; 0 for a state outside 0..4.
[[nodiscard]] std::uint8_t PlayModeCode(int state);
// State for any byte 13: bit 7 gives 3, bit 6 gives 1 and wins over bit 7, bit 5 adds 1.
[[nodiscard]] int PlayModeState(std::uint8_t modeByte);

} // namespace zelton
