#include "preset/ClockPresets.h"

namespace zelton {
namespace {

// MIDI clock runs at 24 pulses per quarter note; the preset items name the dividers by the
// pulses they give per bar of four beats.
constexpr std::array<int, kDivideByNItem> kPresetDividers = {96, 48, 24, 12, 6, 3};

} // namespace

const std::array<std::string_view, kClockPresetCount>& ClockPresetTexts() {
    static constexpr std::array<std::string_view, kClockPresetCount> texts = {
        "  1 Bpm ", "  2 Bpm ", "  4 Bpm ", "  8 Bpm ", " 16 Bpm ", " 32 Bpm ", " Div by N "};
    return texts;
}

std::optional<int> DividerForClockPreset(int item) {
    if (item < 0 || item >= kDivideByNItem)
        return std::nullopt;
    return kPresetDividers[static_cast<std::size_t>(item)];
}

int ClockPresetForDivider(int divider) {
    for (int item = 0; item < kDivideByNItem; ++item) {
        if (kPresetDividers[static_cast<std::size_t>(item)] == divider)
            return item;
    }
    return kDivideByNItem;
}

} // namespace zelton
