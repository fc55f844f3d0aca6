#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelton::cli {

// A mistake on the command line or in a file it names. Run turns it into one line on standard
// error and exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string_view name; // with its dashes, such as "--preset"
    bool takesValue = true;
};

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options; // flags map to an empty value

    [[nodiscard]] bool Has(std::string_view option) const;
    [[nodiscard]] std::optional<std::string_view> Value(std::string_view option) const;
};

// Splits the words after a command name into options and positional arguments. An option takes
// its value as the next word or after "=" ("--preset 2", "--preset=2"); "--" ends the options so a
// file name may start with a dash. Unknown, repeated or valueless options throw UsageError.
[[nodiscard]] ParsedArguments ParseArguments(std::span<const std::string> words,
                                             std::span<const OptionSpec> options);

// A whole decimal number within min..max, or UsageError naming the option and the range.
[[nodiscard]] int ParseNumber(std::string_view text, std::string_view option, int min, int max);

// The one positional argument a command expects, or UsageError naming what is missing or extra.
[[nodiscard]] const std::string& SinglePositional(const ParsedArguments& arguments,
                                                  std::string_view what);

} // namespace zelton::cli
