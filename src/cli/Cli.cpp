#include "cli/Cli.h"

#include "cli/Arguments.h"
#include "cli/Commands.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>

namespace zelton::cli {
namespace {

constexpr std::string_view kProgram = "zelton-preset";
constexpr std::string_view kHelpOption = "--help";

// A command without arguments ("ports") gets no trailing blank.
std::string Synopsis(const Command& command) {
    std::string text(command.name);
    if (!command.synopsis.empty()) {
        text.append(1, ' ').append(command.synopsis);
    }
    return text;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [FILE] [options]\n"
        << "Inspects preset files of the ZELTON MIDI-to-CV converter without the editor.\n\n"
        << "Commands:\n";
    for (const Command& command : Commands()) {
        out << "  " << Synopsis(command) << "\n      " << command.summary << '\n';
    }
    out << "\n"
        << kProgram << " COMMAND --help tells more about a command.\n"
        << "Exit status: 0 on success, 2 on any error (the error is one line on standard error).\n";
}

void PrintCommandUsage(const Command& command, std::ostream& out) {
    out << "Usage: " << kProgram << ' ' << Synopsis(command) << '\n'
        << command.summary << "\n\n"
        << command.details;
}

const Command* FindCommand(std::string_view name) {
    const auto commands = Commands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [name](const Command& command) { return command.name == name; });
    return it == commands.end() ? nullptr : &*it;
}

int RunCommand(std::span<const std::string> arguments, std::ostream& out) {
    if (arguments.empty())
        throw UsageError("no command given (try " + std::string(kProgram) + " --help)");
    if (arguments.front() == kHelpOption) {
        PrintUsage(out);
        return kExitSuccess;
    }
    const Command* command = FindCommand(arguments.front());
    if (command == nullptr) {
        throw UsageError("unknown command '" + arguments.front() + "' (try " +
                         std::string(kProgram) + " --help)");
    }
    const auto words = arguments.subspan(1);
    if (std::find(words.begin(), words.end(), kHelpOption) != words.end()) {
        PrintCommandUsage(*command, out);
        return kExitSuccess;
    }
    return command->run(words, out);
}

} // namespace

int Run(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    try {
        const int status = RunCommand(arguments, out);
        // A result that never reached its reader (a full disk behind a redirection) is a failure.
        if (!out.flush())
            throw UsageError("cannot write the output");
        return status;
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.what() << '\n';
    } catch (const std::exception& error) {
        err << kProgram << ": internal error: " << error.what() << '\n';
    }
    return kExitError;
}

} // namespace zelton::cli
