#pragma once

#include "protocol/ShortMessage.h"

namespace zelton::protocol {

inline constexpr int kPatchBayChannel = 15; // MIDI channel 16
inline constexpr int kMergeController = 31;

// Program change 0xCF with the input number (the second data byte, 0, is not sent).
[[nodiscard]] ShortMessage BuildInputSelection(int input);
// Control change 0xBF 0x1F with 1 (merge on) or 0.
[[nodiscard]] ShortMessage BuildMergeSwitch(bool merge);

} // namespace zelton::protocol
