#pragma once
// The nineteen toggle panels of the Config page, each described once: the byte and bit it stands
// for, how a click changes its colour, and the colour it shows when on. Showing a preset, reading
// the bit-field bytes back from the panels and the click handlers all read this table.

#include "controls/ToggleColour.h"
#include "preset/PresetBytes.h"

#include <QColor>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zelton::editor {

using controls::IsOnColour;

// How a click changes a toggle panel's colour.
enum class ToggleKind {
    Trigger, // the "Trig" and start/stop gate panels: on-colour becomes silver, any other colour
             // the on-colour
    Switch,  // every other panel: silver becomes the on-colour, any other colour silver
};

inline constexpr int kNoCcOutput = -1;

struct TogglePanelRow {
    int panel; // the number in the panel's name (Panel13 -> 13)
    ByteIndex byte;
    int bit;
    ToggleKind kind;
    QColor onColour;
    int ccOutput = kNoCcOutput; // 0..3 for the "Cc" panels Panel28..Panel31: the output whose
                                // lists the panel enables
};

// Every toggle panel, grouped by byte; within a byte in the order of its bits.
[[nodiscard]] std::span<const TogglePanelRow> TogglePanelRows();
// The row of a panel number; nothing for a number that is not a toggle panel.
[[nodiscard]] std::optional<TogglePanelRow> TogglePanelRowFor(int panel);

// Whether the panel's bit is set in the byte.
[[nodiscard]] bool IsBitSet(const TogglePanelRow& row, std::uint8_t byte);
// The colour of a panel that is on or off.
[[nodiscard]] QColor ToggleColour(bool on, const QColor& onColour);

// The bits of `byte` that panels stand for, each set where isOn(row) holds; all other bits 0.
template <class IsOn> [[nodiscard]] std::uint8_t ComposeToggleBits(ByteIndex byte, IsOn isOn) {
    unsigned composed = 0;
    for (const TogglePanelRow& row : TogglePanelRows()) {
        if (row.byte == byte && isOn(row)) {
            composed |= 1U << row.bit;
        }
    }
    return static_cast<std::uint8_t>(composed);
}

} // namespace zelton::editor
