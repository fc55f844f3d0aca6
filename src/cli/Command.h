#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace zelton::cli {

// One subcommand of zelton-preset. A command reads its own words (everything after its name),
// writes its result to out and reports mistakes by throwing UsageError; it returns the exit
// status for success (0).
struct Command {
    std::string_view name;
    std::string_view synopsis; // arguments after the name, such as "FILE [--preset N]"
    std::string_view summary;  // one line for the command list
    std::string_view details;  // what the arguments and options mean, several lines
    int (*run)(std::span<const std::string> words, std::ostream& out);
};

} // namespace zelton::cli
