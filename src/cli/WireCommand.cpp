/*
 * Registers the wire command. Its runner parses the preset and channel options, loads the preset
 * and settles the channel. It then prints each converter message built from the two as one line of
 * hex text, and returns 0.
 */
#include "cli/PresetCommands.h"
#include "cli/PresetSource.h"
#include "protocol/ConverterMessage.h"
#include "protocol/HexText.h"

#include <array>
#include <ostream>
#include <string>

namespace zelton::cli {
namespace {

constexpr std::array<OptionSpec, 2> kOptions = {{{kPresetOption}, {kChannelOption}}};

int RunWire(std::span<const std::string> words, std::ostream& out) {
    const ParsedArguments arguments = ParseArguments(words, kOptions);
    const PresetBlock preset = LoadPresetForCommand(arguments);
    // Takes the loaded preset as well, because without --channel the channel comes from the preset
    // itself.
    const int channel = ChannelForCommand(arguments, preset);
    for (const protocol::ConverterMessage& message : protocol::BuildPresetMessages(channel, preset))
        out << protocol::ToHexText(message) << '\n';
    return 0;
}

} // namespace

const Command& WireCommand() {
    // Joined once, on the first call, and kept static like the Command, so later calls reuse the
    // same text.
    static const std::string details =
        std::string(kPresetSourceHelp) +
        "Prints one message a line, bytes 0 to 16 in order, as hex bytes.\n"
        "--channel C (1 to 16) sends on channel C; without it the channel is the preset's own\n"
        "(byte 0 plus 1, kept within 1 to 16, as the editor's channel label shows it).\n";
    static const Command command{
        "wire",
        "FILE [--preset N] [--channel C]",
        "print the 17 converter messages that sending the preset puts on the wire",
        details,
        RunWire,
    };
    return command;
}

} // namespace zelton::cli
