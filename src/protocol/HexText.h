#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zelton::protocol {

// Bytes as upper-case two-digit hex separated by one blank, as in "F0 70 7D 00 2E 01 08 F7".
[[nodiscard]] std::string ToHexText(std::span<const std::uint8_t> bytes);

} // namespace zelton::protocol
