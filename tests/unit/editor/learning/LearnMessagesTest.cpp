/*
 * Checks ControllerOf and NoteOnOf on short messages packed into one integer, with the status in
 * the low byte, the first data byte next and the second above it. Each case gives the controller
 * number and the note number expected, or nullopt, across channels 0 to 15.
 */
#include "editor/learning/LearnMessages.h"

#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// Packed(0xB2, 74, 100) is 0xB2 | 74 << 8 | 100 << 16, which is 0x644AB2.
constexpr std::uint32_t Packed(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

struct Reading {
    std::uint32_t message;
    std::optional<int> controller;
    std::optional<int> note;
};

class LearnMessagesTest : public ::testing::TestWithParam<Reading> {};

TEST_P(LearnMessagesTest, ControllerAndNoteOnAnyChannel) {
    const Reading reading = GetParam();
    EXPECT_EQ(ControllerOf(reading.message), reading.controller);
    EXPECT_EQ(NoteOnOf(reading.message), reading.note);
}

// Only the 0xBn and 0x9n statuses yield a value, and a 0x9n status with velocity 0 yields no note.
INSTANTIATE_TEST_SUITE_P(
    Messages, LearnMessagesTest,
    ::testing::Values(Reading{Packed(0xB2, 74, 100), 74, std::nullopt}, // CC 74, channel 3
                      Reading{Packed(0xB0, 0, 0), 0, std::nullopt},
                      Reading{Packed(0xBF, 127, 0), 127, std::nullopt},
                      Reading{Packed(0x90, 60, 100), std::nullopt, 60},
                      Reading{Packed(0x9F, 0, 1), std::nullopt, 0},
                      Reading{Packed(0x93, 60, 0), std::nullopt, std::nullopt}, // a Note Off
                      Reading{Packed(0x80, 60, 64), std::nullopt, std::nullopt},
                      Reading{Packed(0xA0, 60, 64), std::nullopt, std::nullopt},
                      Reading{Packed(0xC0, 5, 0), std::nullopt, std::nullopt},
                      Reading{Packed(0xE0, 0, 64), std::nullopt, std::nullopt},
                      Reading{Packed(0xFA, 0, 0), std::nullopt, std::nullopt}));

} // namespace
} // namespace zelton::editor
