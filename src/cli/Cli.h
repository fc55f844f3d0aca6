#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace zelton::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitError = 2;

// Runs zelton-preset on its arguments (without the program name). Results go to out, the usage
// for --help too; every error is one line on err and the status kExitError.
[[nodiscard]] int Run(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

} // namespace zelton::cli
