#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zelton {

inline constexpr int kControllerListSize = 129; // "none" then controllers 0..127

// Entry 0 is "----- none-------", entry k (1..128) is controller k - 1: its name with its
// trailing blanks, or "Controler n° " and the number when the controller has no name.
// Texts are UTF-8.
[[nodiscard]] const std::array<std::string, kControllerListSize>& ControllerListTexts();

// The bare name of a controller 0..127, empty for a controller without a name.
[[nodiscard]] std::string_view ControllerName(int controller);

// List item for a stored controller byte: byte + 1, with 255 (none) giving item 0; -1 when the
// byte has no item (128..254).
[[nodiscard]] int ControllerItemForByte(int byte);
// Stored byte for a list item: item - 1 modulo 256, so item 0 stores 255.
[[nodiscard]] int ControllerByteForItem(int item);

} // namespace zelton
