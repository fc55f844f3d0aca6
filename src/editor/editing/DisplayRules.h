#pragma once
// How the bytes of a preset look on the window, as plain rules the window applies: the looks of
// the play-mode label, the "Cc" switches that share byte 13 with the play mode, and the firmware's
// limits. The toggle panels' bits and colours are in editing/TogglePanels.h.

#include "editor/editing/Colours.h"
#include "editor/editing/TogglePanels.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zelton::editor {

// The look of the play-mode label and its frame for a state; nothing outside 0..4.
struct PlayModeLook {
    QString caption;
    QColor background;
    QColor text;
};
[[nodiscard]] std::optional<PlayModeLook> PlayModeLookFor(int state);

// The Cc switches shown for byte 13 once the label shows `shownState`, by output: in "Mono"
// outputs 1..3 are always on (only output 0 follows its bit); in every other mode each follows its
// bit.
[[nodiscard]] std::array<bool, 4> ShownCcSwitches(std::uint8_t modeByte, int shownState);

// Byte 13 from the Cc switches (by output) and the label's state (code 0 for a state outside
// 0..4).
[[nodiscard]] std::uint8_t ComposeModeByte(std::span<const bool> cc, int state);

// Firmware limits: the highest play mode and whether velocity can go to CV2.
struct FirmwareLimits {
    int maxPlayMode;
    bool velocityToCv2;
};
[[nodiscard]] FirmwareLimits LimitsFor(bool pic18f2320);

} // namespace zelton::editor
