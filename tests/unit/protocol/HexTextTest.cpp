/*
 * Pins the hex text form: two upper-case digits per byte, one blank between bytes, none at either
 * end, and an empty string for no bytes.
 */
#include "protocol/HexText.h"

#include <array>
#include <gtest/gtest.h>

namespace zelton::protocol {
namespace {

TEST(HexTextTest, UpperCaseTwoDigitsSeparatedByOneBlank) {
    const std::array<std::uint8_t, 4> bytes = {0x00, 0x0A, 0xF0, 0xFF};
    EXPECT_EQ(ToHexText(bytes), "00 0A F0 FF");
    EXPECT_EQ(ToHexText(std::span<const std::uint8_t>{}), "");
    EXPECT_EQ(ToHexText(std::span(bytes).first(1)), "00");
}

} // namespace
} // namespace zelton::protocol
