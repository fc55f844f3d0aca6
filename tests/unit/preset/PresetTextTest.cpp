// A preset as text: the lines `zelton-preset show` prints, read back from wherever a person may
// have put them (a mail quoted twice, a forum that collapsed the blanks, a wrapped long line).

#include "preset/PresetText.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zelton {
namespace {

constexpr PresetBlock kSample = {4,  60,  74, 2,  3,    255,  64,   65,  66,
                                 67, 100, 96, 20, 0xAF, 0x1F, 0xEE, 0x0F};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(PresetTextTest, TitleThenTheLinesTheToolPrints) {
    const std::vector<std::string> lines = Lines(PresetAsText(kSample));
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], kPresetTextTitle);
    // Written out here as the tool's README shows them.
    EXPECT_EQ(lines[1], " 0    4  Channel            MIDI channel 5");
    EXPECT_EQ(lines[3], " 2   74  CV0 controller     controller 74 Sound Brightness");
    EXPECT_EQ(lines[6], " 5  255  CV3 controller     none");
    EXPECT_EQ(lines[12], "11   96  Clock divider      divide MIDI clock by 96, \"  1 Bpm \"");
}

TEST(PresetTextTest, EveryPresetComesBack) {
    PresetBlock all = kStartPreset;
    for (int value = 0; value < 256; ++value) {
        all[static_cast<std::size_t>(value % kPresetSize)] = static_cast<std::uint8_t>(value);
        EXPECT_EQ(PresetFromText(PresetAsText(all)), all) << "value " << value;
    }
    EXPECT_EQ(PresetFromText(PresetAsText(kSample)), kSample);
}

// Text as it comes back from a mail or a forum post.
TEST(PresetTextTest, ReadsThroughQuotingCollapsedBlanksWrappingAndOtherText) {
    const std::vector<std::string> lines = Lines(PresetAsText(kSample));

    std::string quoted = "On Monday Jo wrote:\r\n";
    for (const std::string& line : lines) {
        quoted += "> > " + line + "\r\n";
    }
    EXPECT_EQ(PresetFromText(quoted), kSample);

    std::string collapsed = "my bass patch, have fun\n";
    for (const std::string& line : lines) {
        std::string single;
        for (const char c : line) {
            if (c != ' ' || single.empty() || single.back() != ' ') {
                single += c;
            }
        }
        collapsed += single + "\n";
    }
    EXPECT_EQ(PresetFromText(collapsed), kSample);

    // A long meaning wrapped by the mail program: the rest of it lands on a line of its own.
    std::string wrapped;
    for (const std::string& line : lines) {
        if (line.size() > 60) {
            wrapped += line.substr(0, 60) + "\n" + line.substr(60) + "\n";
        } else {
            wrapped += line + "\n";
        }
    }
    EXPECT_EQ(PresetFromText(wrapped), kSample);

    // In any order, the meanings left out.
    std::string shuffled;
    for (int i = kPresetSize - 1; i >= 0; --i) {
        shuffled += std::to_string(i) + "\t" +
                    std::to_string(kSample[static_cast<std::size_t>(i)]) + "\t" +
                    std::string(ByteLabel(i)) + "\n";
    }
    EXPECT_EQ(PresetFromText(shuffled), kSample);
}

TEST(PresetTextTest, TextThatIsNotAPresetGivesNothing) {
    const std::string whole = PresetAsText(kSample);
    std::string withoutByte7;
    std::string withWrongLabel;
    std::string withBigValue;
    std::string contradicting = whole;
    for (const std::string& line : Lines(whole)) {
        if (line.rfind(" 7  ", 0) != 0) {
            withoutByte7 += line + "\n";
        }
        withWrongLabel += (line.rfind(" 7  ", 0) == 0 ? " 7   65  GATE2 controller" : line) + "\n";
        withBigValue += (line.rfind(" 7  ", 0) == 0 ? " 7  300  GATE1 controller" : line) + "\n";
    }
    contradicting += " 7   12  GATE1 controller\n";
    const std::vector<std::string> texts = {
        "",
        "hello",
        "F0 70 7D 00 2E 01 08 F7",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
        withoutByte7,
        withWrongLabel,
        withBigValue,
        contradicting,
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(PresetFromText(text).has_value()) << text;
    }
    // The same line twice with the same value is still one preset.
    EXPECT_EQ(PresetFromText(whole + whole), kSample);
}

} // namespace
} // namespace zelton
