#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelton {

inline constexpr int kPresetCount = 4;
inline constexpr int kPresetSize = 17;
inline constexpr std::size_t kPresetFileSize = kPresetCount * kPresetSize; // 68

using PresetBlock = std::array<std::uint8_t, kPresetSize>;
// The preset file's bytes: the four presets in order.
using PresetFileBytes = std::array<std::uint8_t, kPresetFileSize>;

// Index of each configuration byte inside a preset. Byte i travels as converter parameter 35 + i.
enum ByteIndex : int {
    kChannel = 0, // MIDI channel - 1, 0..15
    kNoteRef = 1, // lowest MIDI note, 0..127
    kCcCv0 = 2,   // controller driving CV0..CV3 (2..5), 255 = none
    kCcCv1 = 3,
    kCcCv2 = 4,
    kCcCv3 = 5,
    kCcGate0 = 6, // controller driving GATE0..GATE3 (6..9), 255 = none
    kCcGate1 = 7,
    kCcGate2 = 8,
    kCcGate3 = 9,
    kTriggerThreshold = 10,
    kClockDivider = 11,
    kTriggerDuration = 12,
    kModeByte = 13,    // play mode code (bits 5..7) and Cc switches (bits 0..3)
    kTriggerByte = 14, // Trig switches of GATE0..3 (bits 0..3), start/stop gate as trigger (bit 4)
    kModulationByte = 15, // velocity to CV1..3 (bits 1..3), pitch bend to CV1..3 (bits 5..7)
    kRangeByte = 16,      // 5V switches of CV0..3 (bits 0..3)
};

inline constexpr std::uint8_t kNoController = 255;

// What the window shows before any preset has been loaded; every preset of a new store holds it,
// so a send or save before the first edit never puts undefined bytes on a device.
inline constexpr PresetBlock kStartPreset = {0,   12, 255, 255, 255, 255, 255, 255, 255,
                                             255, 12, 24,  1,   15,  0,   0,   0};

} // namespace zelton
