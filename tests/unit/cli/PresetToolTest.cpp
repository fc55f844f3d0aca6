/*
 * Runs the zelton-preset program as a child process and checks its exit status, standard output
 * and standard error. Each test writes its files into a temporary directory of its own. The
 * expected output is built here from the file's bytes: preset N is the 17 bytes at offset
 * (N-1)*17, and any byte past the end of the file takes its value from kStart. Each preset becomes
 * 17 lines "F0 70 7D ch param hi lo F7" for parameters 35 to 51. Every error must be one prefixed
 * line on standard error, with status 2.
 */
#include "ProcessRunner.h"
#include "TempDirectory.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace zelton {
namespace {

namespace fs = std::filesystem;
using test::RunAs;
using test::RunProcess;

// The value used for each of the 17 positions that the file does not reach.
constexpr std::array<std::uint8_t, 17> kStart = {0,   12, 255, 255, 255, 255, 255, 255, 255,
                                                 255, 12, 24,  1,   15,  0,   0,   0};

// Runs as the current user unless asked otherwise; only the permission test runs the program as an
// unprivileged user.
test::ProcessResult Tool(const std::vector<std::string>& arguments,
                         RunAs user = RunAs::CurrentUser) {
    return RunProcess(ZELTON_PRESET_PROGRAM, arguments, user);
}

// Splits at '\n' with getline, so a final newline does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits the value into its high and low four bits. Channel 3, parameter 0x24 and value 60 give
// "F0 70 7D 03 24 03 0C F7", as in the five-byte test.
std::string Message(int channel, int parameter, int value) {
    char text[64];
    std::snprintf(text, sizeof text, "F0 70 7D %02X %02X %02X %02X F7", channel, parameter,
                  value >> 4, value & 0x0F);
    return text;
}

// The preset the tool should find: the file's bytes where it has them, the start values elsewhere.
std::array<std::uint8_t, 17> ExpectedPreset(const std::vector<std::uint8_t>& file, int offset) {
    auto preset = kStart;
    for (std::size_t i = 0; i < preset.size(); ++i) {
        // For a 5-byte file at offset 0, positions 0 to 4 come from the file and 5 to 16 from
        // kStart. For a 68-byte file, preset 4 (offset 51) ends at byte 67 and lies wholly in the
        // file.
        const std::size_t at = static_cast<std::size_t>(offset) + i;
        if (at < file.size())
            preset[i] = file[at];
    }
    return preset;
}

// Parameters run from 35 to 51 (0x23 to 0x33), one line per preset byte.
std::vector<std::string> ExpectedWire(const std::array<std::uint8_t, 17>& preset, int channel) {
    std::vector<std::string> lines;
    for (int i = 0; i < 17; ++i)
        lines.push_back(Message(channel, 35 + i, preset[static_cast<std::size_t>(i)]));
    return lines;
}

class PresetToolTest : public testing::Test {
protected:
    // Writes the bytes into this test's directory and returns the path, so files never clash
    // between tests.
    fs::path File(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        test::WriteBytes(path, bytes);
        return path;
    }

    // Requires status 2, empty standard output, exactly one newline on standard error, the
    // "zelton-preset: " prefix at its start, and `part` somewhere in it.
    static void ExpectOneErrorLine(const test::ProcessResult& result, const std::string& part) {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.rfind("zelton-preset: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
    }

    test::TempDirectory dir_;
};

// The five file bytes fill parameters 0x23 to 0x27, and kStart fills the rest: 255 becomes 0F 0F
// and 24 becomes 01 08. Byte 0, which is 3, is the channel.
TEST_F(PresetToolTest, WireOfAFiveByteParameterFileKeepsTheStartValuesAfterIt) {
    const fs::path file = File("five.ZN3", {3, 60, 7, 255, 1});
    const auto result = Tool({"wire", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "F0 70 7D 03 23 00 03 F7\n"
                          "F0 70 7D 03 24 03 0C F7\n"
                          "F0 70 7D 03 25 00 07 F7\n"
                          "F0 70 7D 03 26 0F 0F F7\n"
                          "F0 70 7D 03 27 00 01 F7\n"
                          "F0 70 7D 03 28 0F 0F F7\n"
                          "F0 70 7D 03 29 0F 0F F7\n"
                          "F0 70 7D 03 2A 0F 0F F7\n"
                          "F0 70 7D 03 2B 0F 0F F7\n"
                          "F0 70 7D 03 2C 0F 0F F7\n"
                          "F0 70 7D 03 2D 00 0C F7\n"
                          "F0 70 7D 03 2E 01 08 F7\n"
                          "F0 70 7D 03 2F 00 01 F7\n"
                          "F0 70 7D 03 30 00 0F F7\n"
                          "F0 70 7D 03 31 00 00 F7\n"
                          "F0 70 7D 03 32 00 00 F7\n"
                          "F0 70 7D 03 33 00 00 F7\n");
}

class FileSizeTest : public PresetToolTest, public testing::WithParamInterface<std::size_t> {
protected:
    // Bytes 1, 2, 3, ...: byte 0 of every preset names a channel and no two positions agree.
    std::vector<std::uint8_t> bytes_ = test::CountingBytes(GetParam(), 1);
    // Declared after bytes_, so it is built after bytes_ is filled; dir_ belongs to the base class
    // and exists by then.
    fs::path file_ = File("preset.bin", bytes_);
};

TEST_P(FileSizeTest, WireReadsAParameterFile) {
    const auto preset = ExpectedPreset(bytes_, 0);
    const auto result = Tool({"wire", file_.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    // Without --channel the channel is byte 0 of the preset, capped at 15.
    EXPECT_EQ(Lines(result.out), ExpectedWire(preset, std::min(preset[0], std::uint8_t{15})));
}

TEST_P(FileSizeTest, WireReadsEachPresetOfAPresetFile) {
    // Presets 1 to 4 start at offsets 0, 17, 34 and 51. On a short file a later preset is all
    // start values, yet it is still accepted.
    for (int number = 1; number <= 4; ++number) {
        const auto preset = ExpectedPreset(bytes_, (number - 1) * 17);
        const auto result = Tool({"wire", file_.string(), "--preset", std::to_string(number)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Lines(result.out), ExpectedWire(preset, std::min(preset[0], std::uint8_t{15})))
            << "preset " << number;
    }
}

TEST_P(FileSizeTest, WireOnAChosenChannel) {
    const auto preset = ExpectedPreset(bytes_, 17);
    // The option's 1 to 16 becomes 0 to 15 on the wire, so 16 gives 0F. Options may stand before
    // FILE and after it.
    const auto result = Tool({"wire", "--channel=16", file_.string(), "--preset", "2"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), ExpectedWire(preset, 15));
}

TEST_P(FileSizeTest, ShowPrintsOneLinePerByteWithIndexAndValue) {
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--preset", "3"}}) {
        auto arguments = std::vector<std::string>{"show", file_.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // "--preset 3" reads from offset 34, i.e. (3-1)*17.
        const auto preset = ExpectedPreset(bytes_, extra.empty() ? 0 : 34);
        const auto result = Tool(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        const auto lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 17u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            char start[64];
            // Only the start of each line is checked: the index right-aligned in two places, two
            // spaces, the value in three places, two spaces, e.g. " 5  255  ".
            std::snprintf(start, sizeof start, "%2zu  %3d  ", i, preset[i]);
            EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
        }
    }
}

// 0 bytes is empty, 5 is less than one preset, 17 is exactly one, 68 is exactly four, and 100 runs
// past four. The test names read like "68bytes".
INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeTest, testing::Values(0, 5, 17, 68, 100),
                         [](const auto& info) { return std::to_string(info.param) + "bytes"; });

// The bytes reach named controllers, 255 as "none", and out-of-range values (200, and 0 for the
// trigger duration), which are described as the editor shows them.
TEST_F(PresetToolTest, ShowTellsWhatEachByteMeans) {
    const fs::path file =
        File("song.ZN3", {9, 61, 7, 255, 200, 3, 64, 127, 0, 1, 30, 96, 0, 0xA5, 0x13, 0x24, 0x09});
    const auto result = Tool({"show", file.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        Lines(result.out),
        (std::vector<std::string>{
            " 0    9  Channel            MIDI channel 10",
            " 1   61  Lowest note        C#3",
            " 2    7  CV0 controller     controller 7 Volume (coarse)",
            " 3  255  CV1 controller     none",
            " 4  200  CV2 controller     no controller (out of range: the editor shows no "
            "list entry)",
            " 5    3  CV3 controller     controller 3",
            " 6   64  GATE0 controller   controller 64 Hold Pedal (on/off)",
            " 7  127  GATE1 controller   controller 127 Poly Operation",
            " 8    0  GATE2 controller   controller 0 Bank Select",
            " 9    1  GATE3 controller   controller 1 Modulation Wheel (coarse)",
            "10   30  Trigger threshold  trigger fires at 30",
            "11   96  Clock divider      divide MIDI clock by 96, \"  1 Bpm \"",
            "12    0  Trigger duration   trigger pulse of 1 (out of range: the editor shows 1)",
            "13  165  Play mode, Cc      Poly4 (PIC 18F2320 firmware only); Cc switches: "
            "output 0 on, output 1 off, output 2 on, output 3 off",
            "14   19  Trig               trigger/retrigger mode: GATE0 on, GATE1 on, GATE2 "
            "off, GATE3 off; start/stop gate is a trigger: on",
            "15   36  Velocity, bend     velocity to CV1 off, CV2 on (PIC 18F2320 firmware "
            "only), CV3 off; pitch bend to CV1 on, CV2 off, CV3 off",
            "16    9  5V range           5V switch: CV0 on, CV1 off, CV2 off, CV3 on",
        }));
}

// A directory is refused even with a preset file's name, by both commands and with or without
// --preset.
TEST_F(PresetToolTest, ADirectoryIsRefused) {
    fs::create_directory(dir_ / "folder.ZN3");
    for (const auto& command : {"show", "wire"}) {
        ExpectOneErrorLine(Tool({command, (dir_ / "folder.ZN3").string()}), "is a directory");
        ExpectOneErrorLine(Tool({command, (dir_ / "folder.ZN3").string(), "--preset", "1"}),
                           "is a directory");
    }
}

// The message quotes the path and adds the system's error text.
TEST_F(PresetToolTest, AMissingFileIsRefused) {
    ExpectOneErrorLine(Tool({"show", (dir_ / "missing.ZN3").string()}),
                       "cannot read '" + (dir_ / "missing.ZN3").string() +
                           "': No such file or directory");
}

TEST_F(PresetToolTest, AnUnreadableFileIsRefused) {
    // Group and others get execute permission on the directory so an unprivileged user can reach
    // the file, while the file itself has no permissions. Status 127 means the program could not
    // be run as that user, so the test is skipped, not failed.
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path file = File("secret.ZN3", std::vector<std::uint8_t>(17, 1));
    fs::permissions(file, fs::perms::none);
    const auto result = Tool({"wire", file.string()}, RunAs::Unprivileged);
    if (result.status == 127)
        GTEST_SKIP() << "cannot run the tool as an unprivileged user: " << result.err;
    ExpectOneErrorLine(result, "Permission denied");
}

struct BadCommandLine {
    std::vector<std::string> arguments;
    const char* message;
};

class BadCommandLineTest : public PresetToolTest,
                           public testing::WithParamInterface<BadCommandLine> {};

TEST_P(BadCommandLineTest, OneClearLineAndStatusTwo) {
    std::vector<std::string> arguments = GetParam().arguments;
    // Every "FILE" in a row becomes the path of this three-byte file, so one row can give the file
    // twice.
    const fs::path file = File("good.ZN3", {0, 1, 2});
    for (auto& word : arguments) {
        if (word == "FILE")
            word = file.string();
    }
    ExpectOneErrorLine(Tool(arguments), GetParam().message);
}

// show takes no --channel and only send takes --wait. The ranges are 1 to 4 for --preset, 1 to 16
// for --channel and 0 to 86400 for --wait, with the text quoted as given.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadCommandLineTest,
    testing::Values(BadCommandLine{{}, "no command given"},
                    BadCommandLine{{"play", "FILE"}, "unknown command 'play'"},
                    BadCommandLine{{"show"}, "missing FILE"},
                    BadCommandLine{{"wire", "FILE", "FILE"}, "unexpected argument"},
                    BadCommandLine{{"show", "FILE", "--bogus"}, "unknown option '--bogus'"},
                    BadCommandLine{{"show", "FILE", "--channel", "2"},
                                   "unknown option '--channel'"},
                    BadCommandLine{{"show", "FILE", "--preset"}, "option --preset needs a value"},
                    BadCommandLine{{"show", "FILE", "--preset", "0"},
                                   "option --preset needs a number from 1 to 4, not '0'"},
                    BadCommandLine{{"wire", "FILE", "--preset", "5"},
                                   "option --preset needs a number from 1 to 4, not '5'"},
                    BadCommandLine{{"wire", "FILE", "--preset", "two"},
                                   "option --preset needs a number from 1 to 4, not 'two'"},
                    BadCommandLine{{"wire", "FILE", "--channel", "0"},
                                   "option --channel needs a number from 1 to 16, not '0'"},
                    BadCommandLine{{"wire", "FILE", "--channel", "17"},
                                   "option --channel needs a number from 1 to 16, not '17'"},
                    BadCommandLine{{"wire", "FILE", "--channel=-3"},
                                   "option --channel needs a number from 1 to 16, not '-3'"},
                    BadCommandLine{{"send", "FILE", "--port", "Zelton", "--wait", "-1"},
                                   "option --wait needs a number from 0 to 86400, not '-1'"},
                    BadCommandLine{{"send", "FILE", "--port", "Zelton", "--wait", "soon"},
                                   "option --wait needs a number from 0 to 86400, not 'soon'"},
                    BadCommandLine{{"wire", "FILE", "--wait", "2"}, "unknown option '--wait'"}));

// Help goes to standard output with status 0 and nothing on standard error.
TEST_F(PresetToolTest, HelpPrintsTheUsage) {
    const auto result = Tool({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Usage: zelton-preset COMMAND [FILE] [options]\n", 0), 0u);
    EXPECT_NE(result.out.find("  show FILE [--preset N]\n"), std::string::npos);
    EXPECT_NE(result.out.find("  wire FILE [--preset N] [--channel C]\n"), std::string::npos);
}

TEST_F(PresetToolTest, HelpListsEachCommandWithItsSummaryBelowIt) {
    const auto result = Tool({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("  or:  zelton-preset --help | --version\n"), std::string::npos);
    // Summaries start in column 23 and wrap before column 80, as help2man reads a tagged list.
    EXPECT_NE(result.out.find("  ports\n" + std::string(22, ' ') +
                              "list the MIDI output devices that send can use\n"),
              std::string::npos)
        << result.out;
    // A summary too long for one line goes on in the next line with the same 22-space indent.
    EXPECT_NE(result.out.find("  wire FILE [--preset N] [--channel C]\n" + std::string(22, ' ') +
                              "print the 17 converter messages that sending the preset\n" +
                              std::string(22, ' ') + "puts on the wire\n"),
              std::string::npos)
        << result.out;
    // No line of the help may reach column 80.
    for (const std::string& line : Lines(result.out))
        EXPECT_LT(line.size(), 80u) << line;
}

TEST_F(PresetToolTest, VersionPrintsTheProjectVersion) {
    const auto result = Tool({"--version"});
    EXPECT_EQ(result.status, 0);
    // The printed version must match the version string the test was built with, exactly.
    EXPECT_EQ(result.out, std::string("zelton-preset ") + ZELTON_PROJECT_VERSION + "\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(PresetToolTest, CommandHelpPrintsItsOptions) {
    // "wire --help" prints that command's own usage line and the range of each option, with status
    // 0.
    const auto result = Tool({"wire", "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: zelton-preset wire FILE [--preset N] [--channel C]\n", 0),
              0u);
    EXPECT_NE(result.out.find("--channel C (1 to 16)"), std::string::npos);
}

} // namespace
} // namespace zelton
