/*
 * Maps a play-mode state to its label's looks, reads the Cc switches of byte 13 from the
 * toggle-panel rows, builds byte 13 back from those switches plus the play-mode code, and picks
 * the firmware limits by chip.
 */
#include "editor/editing/DisplayRules.h"

#include "preset/PlayMode.h"

namespace zelton::editor {

std::optional<PlayModeLook> PlayModeLookFor(int state) {
    using namespace colours;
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
        return std::nullopt;
    }
}

std::array<bool, 4> ShownCcSwitches(std::uint8_t modeByte, int shownState) {
    std::array<bool, 4> cc{};
    for (const TogglePanelRow& row : TogglePanelRows()) {
        // Only rows that belong to byte 13 carry a Cc output; rows of other bytes are skipped.
        if (row.byte == kModeByte) {
            // at() throws if a row names an output outside 0..3, rather than writing past the
            // array.
            cc.at(static_cast<std::size_t>(row.ccOutput)) =
                (shownState == kMono && row.ccOutput != 0) || IsBitSet(row, modeByte);
        }
    }
    return cc;
}

std::uint8_t ComposeModeByte(std::span<const bool> cc, int state) {
    const std::uint8_t switches = ComposeToggleBits(kModeByte, [&](const TogglePanelRow& row) {
        const auto output = static_cast<std::size_t>(row.ccOutput);
        // Outputs beyond the span's length count as off, so a shorter span still composes a byte.
        return output < cc.size() && cc[output];
    });
    // The switch bits and the mode's code are joined with OR, so the two must occupy different
    // bits of the byte.
    return static_cast<std::uint8_t>(switches | PlayModeCode(state));
}

FirmwareLimits LimitsFor(bool pic18f2320) {
    return pic18f2320 ? FirmwareLimits{kMaxPlayModePic18, true}
                      : FirmwareLimits{kMaxPlayModePic16, false};
}

} // namespace zelton::editor
