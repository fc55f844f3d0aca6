/*
 * Maps the five play-mode states to their names and to the code stored in the mode byte, and reads
 * a state back from any mode byte by its top three bits. A state outside 0..4 gives an empty name
 * and code 0.
 */
#include "preset/PlayMode.h"

namespace zelton {
namespace {

constexpr std::array<std::string_view, kPlayModeCount> kNames = {"Mono", "Multi2", "Multi4",
                                                                 "Poly2", "Poly4"};
constexpr std::array<std::uint8_t, kPlayModeCount> kCodes = {0x00, 0x40, 0x60, 0x80, 0xA0};

constexpr std::uint8_t kPolyBit = 0x80;
constexpr std::uint8_t kMultiBit = 0x40;
constexpr std::uint8_t kFourVoicesBit = 0x20;

bool ValidState(int state) {
    return state >= 0 && state < kPlayModeCount;
}

} // namespace

std::string_view PlayModeName(int state) {
    return ValidState(state) ? kNames[static_cast<std::size_t>(state)] : std::string_view{};
}

std::uint8_t PlayModeCode(int state) {
    return ValidState(state) ? kCodes[static_cast<std::size_t>(state)] : 0;
}

int PlayModeState(std::uint8_t modeByte) {
    int state = kMono;
    if (modeByte & kPolyBit)
        state = kPoly2;
    // The multi bit wins over the poly bit: 0xC0 reads as Multi2.
    if (modeByte & kMultiBit)
        state = kMulti2;
    // Bit 5 moves a two-voice state to its four-voice one: 0xA0 gives Poly2 + 1 = Poly4, and 0x20
    // alone gives Mono + 1 = Multi2.
    if (modeByte & kFourVoicesBit)
        state += 1;
    return state;
}

} // namespace zelton
