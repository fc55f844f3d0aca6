/*
 * Checks the argument parser against a table of three options, and checks the number and
 * single-argument helpers that go with it. The tests cover splitting options from positional
 * words, the "--" end marker, the exact UsageError text for each mistake, and which number texts
 * are accepted. Parse feeds every case through the same kOptions table.
 */
#include "cli/Arguments.h"

#include <array>
#include <gtest/gtest.h>

namespace zelton::cli {
namespace {

// "--preset" and "--channel" take a value; the false marks "--verbose" as a switch, which is why
// "--verbose=yes" is refused below.
constexpr std::array<OptionSpec, 3> kOptions = {
    {{"--preset"}, {"--channel"}, {"--verbose", false}}};

ParsedArguments Parse(std::vector<std::string> words) {
    return ParseArguments(words, kOptions);
}

TEST(ArgumentsTest, SeparatesOptionsFromPositionalArguments) {
    // A value may follow as the next word ("--preset 2") or after '=' ("--channel=16"), and the
    // file may come before the options.
    const auto parsed = Parse({"file.ZN3", "--preset", "2", "--channel=16", "--verbose"});
    EXPECT_EQ(parsed.positional, std::vector<std::string>{"file.ZN3"});
    EXPECT_EQ(parsed.Value("--preset"), "2");
    EXPECT_EQ(parsed.Value("--channel"), "16");
    EXPECT_TRUE(parsed.Has("--verbose"));
    EXPECT_EQ(parsed.Value("--other"), std::nullopt);
}

TEST(ArgumentsTest, DoubleDashEndsTheOptionsSoAFileMayStartWithADash) {
    // After "--", even a known option name such as "--channel" is positional, so the option stays
    // unset.
    const auto parsed = Parse({"--preset", "1", "--", "--channel", "-x"});
    EXPECT_EQ(parsed.positional, (std::vector<std::string>{"--channel", "-x"}));
    EXPECT_FALSE(parsed.Has("--channel"));
}

TEST(ArgumentsTest, ALoneDashIsAPositionalArgument) {
    EXPECT_EQ(Parse({"-"}).positional, std::vector<std::string>{"-"});
}

struct Mistake {
    std::vector<std::string> words;
    const char* message;
};

class ArgumentMistakeTest : public testing::TestWithParam<Mistake> {};

// Parse must throw a UsageError with exactly the row's message; reaching FAIL means the words were
// accepted.
TEST_P(ArgumentMistakeTest, IsReportedClearly) {
    try {
        (void)Parse(GetParam().words);
        FAIL() << "no error";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// "-p" shows there are no short forms, and giving an option twice is an error even when one of the
// two uses '='.
INSTANTIATE_TEST_SUITE_P(Mistakes, ArgumentMistakeTest,
                         testing::Values(Mistake{{"--bogus"}, "unknown option '--bogus'"},
                                         Mistake{{"-p", "1"}, "unknown option '-p'"},
                                         Mistake{{"--preset"}, "option --preset needs a value"},
                                         Mistake{{"--preset", "1", "--preset=2"},
                                                 "option --preset is given more than once"},
                                         Mistake{{"--verbose=yes"},
                                                 "option --verbose takes no value"}));

struct Number {
    const char* text;
    bool valid;
    int value;
};

class ParseNumberTest : public testing::TestWithParam<Number> {};

// The message quotes the text exactly as given, so an empty text ends with "not ''".
TEST_P(ParseNumberTest, AcceptsOnlyAWholeNumberInRange) {
    if (GetParam().valid) {
        EXPECT_EQ(ParseNumber(GetParam().text, "--channel", 1, 16), GetParam().value);
    } else {
        try {
            (void)ParseNumber(GetParam().text, "--channel", 1, 16);
            FAIL() << "accepted '" << GetParam().text << "'";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("option --channel needs a number "
                                                             "from 1 to 16, not '") +
                                                     GetParam().text + "'");
        }
    }
}

// "07" is read as 7, while a leading space, a '+', a fraction or a value too large for an int is
// refused with the same message as 0 or 17.
INSTANTIATE_TEST_SUITE_P(Texts, ParseNumberTest,
                         testing::Values(Number{"1", true, 1}, Number{"16", true, 16},
                                         Number{"07", true, 7}, Number{"0", false, 0},
                                         Number{"17", false, 0}, Number{"-1", false, 0},
                                         Number{"", false, 0}, Number{"1x", false, 0},
                                         Number{" 1", false, 0}, Number{"+1", false, 0},
                                         Number{"1.0", false, 0},
                                         Number{"99999999999999999999", false, 0}));

// With no positional word SinglePositional throws; with two, the message names the first extra
// one, 'b'.
TEST(ArgumentsTest, SinglePositionalNamesWhatIsMissingOrExtra) {
    EXPECT_EQ(SinglePositional(Parse({"a"}), "FILE"), "a");
    EXPECT_THROW((void)SinglePositional(Parse({}), "FILE"), UsageError);
    try {
        (void)SinglePositional(Parse({"a", "b"}), "FILE");
        FAIL();
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "unexpected argument 'b'");
    }
}

} // namespace
} // namespace zelton::cli
