/*
 * Checks the options that are answered before the editor starts. AnswerInformationRequest writes
 * its answer to the given output and error streams and returns an exit status, or returns no
 * status when the arguments ask for nothing and the editor should start. Ask collects the status
 * and the text of both streams, so each test can compare all three.
 */
#include "editor/app/CommandLine.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zelton::editor {
namespace {

struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

Answer Ask(const std::vector<const char*>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const auto status = AnswerInformationRequest(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The expected line is built from ZELTON_PROJECT_VERSION, so it follows the project version
// instead of a fixed string.
const std::string kVersionLine = std::string("zelton-editor ") + ZELTON_PROJECT_VERSION + "\n";

TEST(CommandLineTest, VersionIsTheProjectVersion) {
    const Answer answer = Ask({"--version"});
    EXPECT_EQ(answer.status, EXIT_SUCCESS);
    EXPECT_EQ(answer.out, kVersionLine);
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLineTest, HelpNamesTheProgramAndEveryOption) {
    const Answer answer = Ask({"--help"});
    EXPECT_EQ(answer.status, EXIT_SUCCESS);
    // rfind from position 0 matches only a prefix, so the usage line must be the very first text
    // written.
    EXPECT_EQ(answer.out.rfind("Usage: zelton-editor [OPTION]\n", 0), 0u) << answer.out;
    EXPECT_NE(answer.out.find("\n  --help "), std::string::npos) << answer.out;
    EXPECT_NE(answer.out.find("\n  --version "), std::string::npos) << answer.out;
    EXPECT_EQ(answer.err, "");
}

TEST(CommandLineTest, HelpWinsOverVersionInAnyOrder) {
    for (const auto& arguments : {std::vector<const char*>{"--version", "--help"},
                                  std::vector<const char*>{"--help", "--version"}}) {
        // Both orders must give exactly the --help answer alone, with no version line before or
        // after it.
        EXPECT_EQ(Ask(arguments).out, Ask({"--help"}).out);
    }
}

TEST(CommandLineTest, AnOptionAmongQtOptionsIsFound) {
    // --version is still found after a Qt option and that option's value.
    EXPECT_EQ(Ask({"-platform", "offscreen", "--version"}).out, kVersionLine);
}

TEST(CommandLineTest, OtherArgumentsStartTheEditor) {
    // These are near misses (a plural, a single dash, no dashes, an attached value) and inputs
    // that are not options at all. None of them may answer or write anything.
    const std::vector<std::vector<const char*>> cases = {
        {}, {"-platform", "offscreen"}, {"--versions"}, {"-version"}, {"help"}, {"--help=1"},
    };
    for (const auto& arguments : cases) {
        const Answer answer = Ask(arguments);
        EXPECT_EQ(answer.status, std::nullopt) << answer.out;
        EXPECT_EQ(answer.out, "");
        EXPECT_EQ(answer.err, "");
    }
}

TEST(CommandLineTest, AnAnswerThatCannotBeWrittenFails) {
    std::ostringstream out;
    // badbit makes every write to out fail, standing for an output that cannot be written. The
    // error text then goes to err, and the status is a failure.
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    EXPECT_EQ(AnswerInformationRequest(std::vector<const char*>{"--version"}, out, err),
              EXIT_FAILURE);
    EXPECT_EQ(err.str(), "zelton-editor: cannot write the output\n");
}

} // namespace
} // namespace zelton::editor
