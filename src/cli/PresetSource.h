#pragma once

#include "cli/Arguments.h"
#include "preset/PresetBytes.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace zelton::cli {

// The options that choose and send a preset, shared by every command that reads a preset file.
inline constexpr std::string_view kPresetOption = "--preset";
inline constexpr std::string_view kChannelOption = "--channel";
inline constexpr std::string_view kPresetSourceHelp =
    "FILE is read as a 17-byte parameter file (*.ZN3). With --preset N (1 to 4), FILE is read as\n"
    "the 68-byte preset file (zelton.par) and preset N is used. Bytes the file does not hold keep\n"
    "the editor's start values; bytes beyond the preset are ignored.\n";

// The preset a command works on: FILE read with LoadPresetFromFile into a preset holding the
// start values, or, with --preset N, FILE read with LoadFromFile into a store holding them and
// preset N taken. A missing, unreadable or wrong kind of file throws UsageError.
[[nodiscard]] PresetBlock LoadPresetForCommand(const ParsedArguments& arguments);

// Channel 0..15 for the converter messages: --channel C (1..16) minus 1, or else the channel the
// editor's master channel label shows for the preset's byte 0.
[[nodiscard]] int ChannelForCommand(const ParsedArguments& arguments, const PresetBlock& preset);

} // namespace zelton::cli
