// The pieces RtMidi's input hands over, as the cable carried them: short messages, and the
// bytes of a System Exclusive message across pieces and around real-time bytes.

#include "midi/rtmidi/SysexStream.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelton::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the stream handed on, one entry a call: "short 643C90", "sysex F0 01" or
// "sysex 02 F7 end".
std::vector<std::string> Feed(const std::vector<Bytes>& messages) {
    SysexStream stream;
    std::vector<std::string> parts;
    for (const Bytes& message : messages) {
        stream.Feed(
            message,
            [&](std::uint32_t packed) {
                char text[24];
                std::snprintf(text, sizeof text, "short %06X", packed);
                parts.emplace_back(text);
            },
            [&](std::span<const std::uint8_t> bytes, bool ends) {
                std::string text = "sysex";
                for (const std::uint8_t byte : bytes) {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, " %02X", byte);
                    text += hex;
                }
                parts.push_back(text + (ends ? " end" : ""));
            });
    }
    return parts;
}

TEST(SysexStream, SortsPiecesAsTheCableCarriedThem) {
    struct Case {
        const char* what;
        std::vector<Bytes> messages;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"short messages",
         {{0x90, 0x3C, 0x64}, {0xCF, 0x02}, {0xF8}, {0xFA}},
         {"short 643C90", "short 0002CF", "short 0000F8", "short 0000FA"}},
        {"a whole message", {{0xF0, 0x70, 0x01, 0xF7}}, {"sysex F0 70 01 F7 end"}},
        {"a clock inside it",
         {{0xF0, 0x01, 0xF8, 0x02, 0xF7}},
         {"sysex F0 01", "short 0000F8", "sysex 02 F7 end"}},
        // RtMidi's ALSA input ends a message at a real-time byte and hands on the rest alone.
        {"the rest after a clock",
         {{0xF0, 0x01, 0x02, 0xF8}, {0x03, 0x04, 0xF7}, {0x80, 0x3C, 0x00}},
         {"sysex F0 01 02", "short 0000F8", "sysex 03 04 F7 end", "short 003C80"}},
        {"two real-time bytes in a row",
         {{0xF0, 0x01, 0xF8, 0xFE}, {0xF7}},
         {"sysex F0 01", "short 0000F8", "short 0000FE", "sysex F7 end"}},
        {"cut short by a note on",
         {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}},
         {"sysex F0 01 02 end", "short 643C90"}},
        {"cut short by the next message",
         {{0xF0, 0x01, 0xF8}, {0xF0, 0x05, 0xF7}},
         {"sysex F0 01", "short 0000F8", "sysex end", "sysex F0 05 F7 end"}},
        {"data bytes that belong to nothing",
         {{0x03, 0x04, 0xF7}, {0x90, 0x3C, 0x64, 0x01}, {}},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Feed(c.messages), c.parts) << c.what;
    }
}

TEST(SysexStream, ResetForgetsAMessageStillComing) {
    SysexStream stream;
    int pieces = 0;
    const auto count = [&](auto&&...) { ++pieces; };
    stream.Feed(Bytes{0xF0, 0x01, 0xF8}, count, count);
    EXPECT_EQ(pieces, 2);
    stream.Reset();
    stream.Feed(Bytes{0x02, 0x03, 0xF7}, count, count);
    EXPECT_EQ(pieces, 2);
}

} // namespace
} // namespace zelton::midi
