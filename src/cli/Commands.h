#pragma once

#include "cli/Command.h"

#include <span>

namespace zelton::cli {

// Every subcommand, in the order the usage lists them. A new command lives in its own file and
// joins by one entry in Commands.cpp.
[[nodiscard]] std::span<const Command> Commands();

} // namespace zelton::cli
