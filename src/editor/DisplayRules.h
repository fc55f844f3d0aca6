#pragma once
// How the bytes of a preset look on the window, as plain rules the window applies: the colours of
// the toggle panels, the looks of the play-mode label and the composition of the bit-field bytes
// from the panels' colours.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zelton::editor {

namespace colours {
inline const QColor kSilver(192, 192, 192); // a toggle panel in this colour is off
inline const QColor kYellow(255, 255, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kGreen(0, 128, 0);
inline const QColor kLime(0, 255, 0);
inline const QColor kAqua(0, 255, 255);
inline const QColor kTeal(0, 128, 128);
inline const QColor kMaroon(128, 0, 0);
inline const QColor kPurple(128, 0, 128);
inline const QColor kFuchsia(255, 0, 255);
inline const QColor kBlack(0, 0, 0);
inline const QColor kGrey(128, 128, 128);
} // namespace colours

// Any colour but silver is on, not only a group's own on colour.
[[nodiscard]] bool IsOnColour(const QColor& colour);
[[nodiscard]] QColor ToggleColour(bool on, const QColor& onColour);

// The toggle panels of one bit-field byte: the bit each panel stands for, in panel order.
struct ToggleGroup {
    std::span<const int> bits;
    QColor onColour;
};

// "Trig": GATE0..GATE3 then the start/stop gate, byte 14 bits 0..4.
[[nodiscard]] ToggleGroup TriggerGroup();
// "5V": CV0..CV3, byte 16 bits 0..3.
[[nodiscard]] ToggleGroup RangeGroup();
// Velocity to CV1..CV3, byte 15 bits 1..3.
[[nodiscard]] ToggleGroup VelocityGroup();
// Pitch bend to CV1..CV3, byte 15 bits 5..7.
[[nodiscard]] ToggleGroup PitchBendGroup();
// "Cc": outputs 0..3, byte 13 bits 0..3.
[[nodiscard]] ToggleGroup CcGroup();

// Whether the bit of each panel is set in the byte; bits without a panel are ignored.
template <std::size_t N>
[[nodiscard]] std::array<bool, N> BitsOf(std::uint8_t byte, std::span<const int> bits) {
    std::array<bool, N> on{};
    for (std::size_t i = 0; i < N && i < bits.size(); ++i) {
        on[i] = ((byte >> bits[i]) & 1U) != 0;
    }
    return on;
}

// The byte with the bit of every panel that is on; all other bits 0.
[[nodiscard]] std::uint8_t ComposeBits(std::span<const int> bits, std::span<const bool> on);

// The look of the play-mode label and its frame for a state; nothing outside 0..4.
struct PlayModeLook {
    QString caption;
    QColor background;
    QColor text;
};
[[nodiscard]] std::optional<PlayModeLook> PlayModeLookFor(int state);

// The Cc switches shown for byte 13 once the label shows `shownState`: in "Mono" outputs 1..3
// are always on (only output 0 follows its bit); in every other mode each follows its bit.
[[nodiscard]] std::array<bool, 4> ShownCcSwitches(std::uint8_t modeByte, int shownState);

// Byte 13 from the Cc switches and the label's state (code 0 for a state outside 0..4).
[[nodiscard]] std::uint8_t ComposeModeByte(std::span<const bool> cc, int state);

// Firmware limits: the highest play mode and whether velocity can go to CV2.
struct FirmwareLimits {
    int maxPlayMode;
    bool velocityToCv2;
};
[[nodiscard]] FirmwareLimits LimitsFor(bool pic18f2320);

} // namespace zelton::editor
