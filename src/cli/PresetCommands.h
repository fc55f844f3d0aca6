/*
 * Declares the accessors for the show and wire subcommands that Commands lists.
 */
#pragma once

#include "cli/Command.h"

namespace zelton::cli {

[[nodiscard]] const Command& ShowCommand();
[[nodiscard]] const Command& WireCommand();

} // namespace zelton::cli
