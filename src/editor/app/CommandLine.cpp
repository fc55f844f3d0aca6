/*
 * Answers --help and --version before any window opens: each prints to the given stream and
 * returns the exit status. Any other command line gets no answer, so the caller goes on to start
 * the editor. An option counts wherever it appears among the arguments, and --help wins when both
 * are given.
 */
#include "editor/app/CommandLine.h"

#include "project/ProjectInfo.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace zelton::editor {
namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";

void PrintUsage(std::ostream& out) {
    out << "Usage: " << kEditorProgram << " [OPTION]\n"
        << "Edits the four presets of the ZELTON MIDI-to-CV converter, sends them to it over\n"
        << "MIDI and sets up the KTZ2 MIDI patch bay.\n\n"
        << "Without options the editor opens its window. Qt's own options, such as -display NAME\n"
        << "and -platform NAME, are understood as well.\n\n"
        << "Options:\n"
        << "  " << kHelpOption << "     print this help and exit\n"
        << "  " << kVersionOption << "  print the version and exit\n";
}

bool IsGiven(std::span<const char* const> arguments, std::string_view option) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [option](const char* word) { return word != nullptr && word == option; });
}

} // namespace

std::optional<int> AnswerInformationRequest(std::span<const char* const> arguments,
                                            std::ostream& out, std::ostream& err) {
    if (IsGiven(arguments, kHelpOption)) {
        PrintUsage(out);
    } else if (IsGiven(arguments, kVersionOption)) {
        out << kEditorProgram << ' ' << kProjectVersion << '\n';
    } else {
        // Neither option was given, so nothing is written or flushed.
        return std::nullopt;
    }
    // An answer that never reached its reader (a full disk behind a redirection) is a failure.
    if (!out.flush()) {
        err << kEditorProgram << ": cannot write the output\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

} // namespace zelton::editor
