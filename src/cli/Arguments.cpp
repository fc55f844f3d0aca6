/*
 * Turns a command's words into positional arguments and named options, then checks them.
 * ParseArguments walks the words once, looks each option word up in the caller's OptionSpec list
 * through FindOption and stores it in the options map, which Has and Value read later. ParseNumber
 * and SinglePositional check parts of the parsed result afterwards, and every mistake in this code
 * is reported as UsageError.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <charconv>

namespace zelton::cli {
namespace {

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name) {
    const auto it = std::find_if(options.begin(), options.end(),
                                 [name](const OptionSpec& option) { return option.name == name; });
    return it == options.end() ? nullptr : &*it;
}

bool LooksLikeOption(std::string_view word) {
    // A lone "-" is not an option and stays positional; "--" passes this test and is handled in
    // ParseArguments.
    return word.size() > 1 && word.front() == '-';
}

} // namespace

bool ParsedArguments::Has(std::string_view option) const {
    return options.find(option) != options.end();
}

std::optional<std::string_view> ParsedArguments::Value(std::string_view option) const {
    const auto it = options.find(option);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

ParsedArguments ParseArguments(std::span<const std::string> words,
                               std::span<const OptionSpec> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Once "--" has been seen, every later word is positional, even "-x" or a second "--".
        if (optionsEnded || !LooksLikeOption(word)) {
            parsed.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // For "--preset=2" the name is "--preset"; without "=" find gives npos and substr keeps
        // the whole word as the name.
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const OptionSpec* option = FindOption(options, name);
        if (option == nullptr)
            throw UsageError("unknown option '" + name + "'");
        // The repeat is checked before any value is read, so "--port a --port b" fails on the
        // second "--port".
        if (parsed.Has(name))
            throw UsageError("option " + name + " is given more than once");
        std::string value;
        if (!option->takesValue) {
            if (equals != std::string::npos)
                throw UsageError("option " + name + " takes no value");
        } else if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The next word is taken even if it starts with a dash, so "--port --wait" gives
            // --port the value "--wait".
            value = words[++i];
        } else {
            throw UsageError("option " + name + " needs a value");
        }
        // Flags are stored with an empty value, so Has finds them and Value returns an empty view.
        parsed.options.emplace(name, std::move(value));
    }
    return parsed;
}

int ParseNumber(std::string_view text, std::string_view option, int min, int max) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars takes a leading minus but no plus or spaces; stop != end rejects trailing text
    // such as "12a", and a number too big for int sets error. Example: "17" with the range 1..16
    // fails the max test.
    if (text.empty() || error != std::errc{} || stop != end || number < min || number > max) {
        throw UsageError("option " + std::string(option) + " needs a number from " +
                         std::to_string(min) + " to " + std::to_string(max) + ", not '" +
                         std::string(text) + "'");
    }
    return number;
}

const std::string& SinglePositional(const ParsedArguments& arguments, std::string_view what) {
    if (arguments.positional.empty())
        throw UsageError("missing " + std::string(what));
    if (arguments.positional.size() > 1)
        throw UsageError("unexpected argument '" + arguments.positional[1] + "'");
    return arguments.positional.front();
}

} // namespace zelton::cli
