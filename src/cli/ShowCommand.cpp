#include "cli/PresetCommands.h"
#include "cli/PresetSource.h"
#include "preset/PresetDescription.h"

#include <array>
#include <iomanip>
#include <ostream>

namespace zelton::cli {
namespace {

constexpr std::array<OptionSpec, 1> kOptions = {{{kPresetOption}}};
constexpr int kLabelWidth = 19;

int RunShow(std::span<const std::string> words, std::ostream& out) {
    const ParsedArguments arguments = ParseArguments(words, kOptions);
    const PresetBlock preset = LoadPresetForCommand(arguments);
    for (const ByteDescription& byte : DescribePreset(preset)) {
        out << std::setw(2) << byte.index << "  " << std::setw(3) << int{byte.value} << "  "
            << std::left << std::setw(kLabelWidth) << byte.label << std::right << byte.meaning
            << '\n';
    }
    return 0;
}

} // namespace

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
