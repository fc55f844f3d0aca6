/*
 * Converts preset bytes into panel colours and play-mode label looks, and converts them back. Each
 * ToggleGroup pairs a table of bit positions with an on colour. BitsOf and ComposeBits map between
 * a byte and per-panel flags in that table's order. A panel's flag is recovered from its colour
 * alone, with silver meaning off. The mode byte joins the Cc switch bits 0..3 with a play-mode
 * code, and LimitsFor picks the play-mode maximum for the chosen firmware.
 */
#include "editor/DisplayRules.h"

#include "preset/PlayMode.h"

namespace zelton::editor {

namespace {

// Each table lists bit positions in panel order. Tables may repeat positions because each one
// describes a different byte.
constexpr std::array<int, 5> kTriggerBits = {0, 1, 2, 3, 4};
constexpr std::array<int, 4> kRangeBits = {0, 1, 2, 3};
// Velocity (bits 1..3) and pitch bend (bits 5..7) share one byte but use disjoint bits, so their
// composed bytes can be ORed without overlap. Neither group has a panel for bit 0 or bit 4.
constexpr std::array<int, 3> kVelocityBits = {1, 2, 3};
constexpr std::array<int, 3> kPitchBendBits = {5, 6, 7};
constexpr std::array<int, 4> kCcBits = {0, 1, 2, 3};

} // namespace

bool IsOnColour(const QColor& colour) {
    // Only the RGB parts are compared and alpha is ignored, so the window's face colour and every
    // group colour count as on.
    return colour.rgb() != colours::kSilver.rgb();
}

QColor ToggleColour(bool on, const QColor& onColour) {
    return on ? onColour : colours::kSilver;
}

ToggleGroup TriggerGroup() {
    return {kTriggerBits, colours::kYellow};
}
ToggleGroup RangeGroup() {
    return {kRangeBits, colours::kRed};
}
ToggleGroup VelocityGroup() {
    return {kVelocityBits, colours::kBlue};
}
ToggleGroup PitchBendGroup() {
    return {kPitchBendBits, colours::kGreen};
}
ToggleGroup CcGroup() {
    return {kCcBits, colours::kLime};
}

// The loop stops at the shorter of the two spans. Example: bits {5,6,7} with on {true,false,true}
// sets 1<<5 | 1<<7, giving 32 + 128 = 160.
std::uint8_t ComposeBits(std::span<const int> bits, std::span<const bool> on) {
    unsigned byte = 0;
    for (std::size_t i = 0; i < bits.size() && i < on.size(); ++i) {
        if (on[i]) {
            byte |= 1U << bits[i];
        }
    }
    return static_cast<std::uint8_t>(byte);
}

std::optional<PlayModeLook> PlayModeLookFor(int state) {
    using namespace colours;
    // Each of the five modes gets a caption, a frame colour and a text colour; both Poly modes use
    // aqua text.
    switch (state) {
    case kMono:
        return PlayModeLook{QStringLiteral("Mono"), kTeal, kLime};
    case kMulti2:
        return PlayModeLook{QStringLiteral("Multi2"), kMaroon, kRed};
    case kMulti4:
        return PlayModeLook{QStringLiteral("Multi4"), kPurple, kFuchsia};
    case kPoly2:
        return PlayModeLook{QStringLiteral("Poly2"), kGreen, kAqua};
    case kPoly4:
        return PlayModeLook{QStringLiteral("Poly4"), kBlue, kAqua};
    default:
        // ShowPlayMode treats this as "leave the label's look unchanged".
        return std::nullopt;
    }
}

std::array<bool, 4> ShownCcSwitches(std::uint8_t modeByte, int shownState) {
    auto cc = BitsOf<4>(modeByte, kCcBits);
    if (shownState == kMono) {
        cc[1] = cc[2] = cc[3] = true;
    }
    return cc;
}

std::uint8_t ComposeModeByte(std::span<const bool> cc, int state) {
    // Example: cc {true,false,true,false} sets bits 0 and 2, giving 5. That value is then ORed
    // with the play-mode code of the state.
    return static_cast<std::uint8_t>(ComposeBits(kCcBits, cc) | PlayModeCode(state));
}

FirmwareLimits LimitsFor(bool pic18f2320) {
    return pic18f2320 ? FirmwareLimits{kMaxPlayModePic18, true}
                      : FirmwareLimits{kMaxPlayModePic16, false};
}

} // namespace zelton::editor
