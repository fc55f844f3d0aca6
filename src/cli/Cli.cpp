#include "cli/Cli.h"

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "project/ProjectInfo.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <string>

namespace zelton::cli {
namespace {

constexpr std::string_view kProgram = "zelton-preset";
constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";
// A command's summary starts in this column of the line below its synopsis, and lines end before
// kLineWidth: the layout of GNU tools, which help2man turns into the manual page's tagged list.
constexpr std::size_t kSummaryColumn = 22;
constexpr std::size_t kLineWidth = 80;

// A command without arguments ("ports") gets no trailing blank.
std::string Synopsis(const Command& command) {
    std::string text(command.name);
    if (!command.synopsis.empty()) {
        text.append(1, ' ').append(command.synopsis);
    }
    return text;
}

// The words of text on lines that start in column (counted from 0) and end before kLineWidth.
void PrintIndentedWords(std::string_view text, std::size_t column, std::ostream& out) {
    std::size_t length = 0; // of the line being written; 0 before its first word
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty())
            continue;
        if (length > 0 && length + 1 + word.size() >= kLineWidth) {
            out << '\n';
            length = 0;
        }
        if (length == 0) {
            out << std::string(column, ' ');
            length = column;
        } else {
            out << ' ';
            ++length;
        }
        out << word;
        length += word.size();
    }
    out << '\n';
}

void PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " COMMAND [FILE] [options]\n"
        << "  or:  " << kProgram << ' ' << kHelpOption << " | " << kVersionOption << '\n'
        << "Inspects preset files of the ZELTON MIDI-to-CV converter without the editor.\n\n"
        << "Commands:\n";
    for (const Command& command : Commands()) {
        out << "  " << Synopsis(command) << '\n';
        PrintIndentedWords(command.summary, kSummaryColumn, out);
    }
    out << "\n" << kProgram << " COMMAND --help tells more about a command.\n\n";
    PrintIndentedWords(
        "Exit status: 0 on success, 2 on any error (the error is one line on standard error).", 0,
        out);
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
    if (arguments.front() == kVersionOption) {
        out << kProgram << ' ' << kProjectVersion << '\n';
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
