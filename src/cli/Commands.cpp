/*
 * Builds the subcommand table once, on the first call, from each command's own accessor; later
 * calls return a view of the same static vector, so the span stays valid.
 */
#include "cli/Commands.h"

#include "cli/MidiCommands.h"
#include "cli/PresetCommands.h"

#include <vector>

namespace zelton::cli {

std::span<const Command> Commands() {
    static const std::vector<Command> commands = {
        ShowCommand(),
        WireCommand(),
        PortsCommand(),
        SendCommand(),
    };
    return commands;
}

} // namespace zelton::cli
