/*
 * Takes the kind from the high nibble of the status byte, so the channel in the low nibble is
 * ignored. The data bytes are shifted down and masked to 7 bits.
 */
#include "editor/learning/LearnMessages.h"

namespace zelton::editor {

namespace {

constexpr std::uint32_t kControlChange = 0xB0;
constexpr std::uint32_t kNoteOn = 0x90;

constexpr std::uint32_t Kind(std::uint32_t message) {
    return message & 0xF0U;
}
constexpr int Data1(std::uint32_t message) {
    return static_cast<int>((message >> 8) & 0x7FU);
}
constexpr int Data2(std::uint32_t message) {
    return static_cast<int>((message >> 16) & 0x7FU);
}

} // namespace

std::optional<int> ControllerOf(std::uint32_t shortMessage) {
    if (Kind(shortMessage) != kControlChange) {
        return std::nullopt;
    }
    return Data1(shortMessage);
}

std::optional<int> NoteOnOf(std::uint32_t shortMessage) {
    // A Note On with data 2 equal to 0, such as 0x003C90, counts as a Note Off and gives nothing.
    if (Kind(shortMessage) != kNoteOn || Data2(shortMessage) == 0) {
        return std::nullopt;
    }
    return Data1(shortMessage);
}

} // namespace zelton::editor
