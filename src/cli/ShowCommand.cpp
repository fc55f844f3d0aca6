/*
 * Registers the show command. Its runner parses the words for the preset option, loads that
 * preset, and prints one text line for each byte that DescribePreset reports. It then returns 0.
 */
#include "cli/PresetCommands.h"
#include "cli/PresetSource.h"
#include "preset/PresetText.h"

#include <array>
#include <ostream>

namespace zelton::cli {
namespace {

constexpr std::array<OptionSpec, 1> kOptions = {{{kPresetOption}}};

int RunShow(std::span<const std::string> words, std::ostream& out) {
    const ParsedArguments arguments = ParseArguments(words, kOptions);
    const PresetBlock preset = LoadPresetForCommand(arguments);
    // The lines a copied preset carries too, so either pastes into the editor.
    for (const ByteDescription& byte : DescribePreset(preset)) {
        out << PresetByteLine(byte) << '\n';
    }
    return 0;
}

} // namespace

// Built once, on the first call, so every caller receives the same Command object.
const Command& ShowCommand() {
    static const Command command{
        "show",
        "FILE [--preset N]",
        "print each byte of a preset: index, value and what it means",
        kPresetSourceHelp,
        RunShow,
    };
    return command;
}

} // namespace zelton::cli
