// Frame lines and toggle bevels as the X server shows them, at the scales of common displays.

#include "ScreenFixture.h"

#include <algorithm>
#include <tuple>

namespace zelton::test {
namespace {

// The scale factor of the display: 100 %, 150 % and 200 %.
class AtScale : public ScreenTest, public ::testing::WithParamInterface<double> {
protected:
    [[nodiscard]] bool StartScaled() {
        scale_ = GetParam();
        // The PIC 18F2320, which shows every toggle panel (velocity on CV2 too).
        editor::SettingValues settings = Remembered(71, 108, false);
        settings[editor::kSettingFirmware] = 1;
        EXPECT_TRUE(editor_.WriteSettings(settings));
        return StartEditor(0, {QStringLiteral("QT_SCALE_FACTOR=") + QString::number(scale_)});
    }
};

// No frame line of a group box runs through a heading, a value frame or any other control, on
// either page; the column headings are there to read.
TEST_P(AtScale, FrameLinesCrossNothing) {
    ASSERT_TRUE(StartScaled());
    for (const GroupBox& group : kConfigGroups) {
        const QRect box = OnPicture(origin_, kConfigContent, group.place, scale_);
        const QStringList breaks = FrameBreaks(picture_, box, scale_);
        EXPECT_TRUE(breaks.isEmpty()) << group.name << ":\n"
                                      << breaks.join(QLatin1Char('\n')).toStdString();
    }
    // The column headings: the words below the caption and above the first row, left to right,
    // read with the blanks left out ("PB VL " may read as one word or two).
    const std::pair<std::size_t, QString> headings[] = {{kDacGroup, QStringLiteral("CcPBVL5V")},
                                                        {kGateGroup, QStringLiteral("Trig")}};
    for (const auto& [group, expected] : headings) {
        const QRect box = OnPicture(origin_, kConfigContent, kConfigGroups[group].place, scale_);
        QStringList read;
        for (int magnification : kMagnifications) {
            std::vector<Word> words = ReadWords(picture_.copy(box), magnification);
            std::erase_if(words, [&](const Word& word) {
                return word.box.top() < 14 * scale_ || word.box.top() > 32 * scale_;
            });
            std::sort(words.begin(), words.end(),
                      [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
            QString line;
            for (const Word& word : words) {
                line += word.text;
            }
            read << line;
        }
        EXPECT_TRUE(AnyReads(read, [&](const QString& text) { return text == expected; }))
            << kConfigGroups[group].name << " reads " << Readings(read);
    }
    Save(picture_, QStringLiteral("config-%1").arg(scale_ * 100));

    ShowPage(QStringLiteral("MIDI"));
    for (const GroupBox& group : kMidiGroups) {
        const QRect box = OnPicture(origin_, kMidiContent, group.place, scale_);
        const QStringList breaks = FrameBreaks(picture_, box, scale_);
        EXPECT_TRUE(breaks.isEmpty()) << group.name << ":\n"
                                      << breaks.join(QLatin1Char('\n')).toStdString();
    }
    Save(picture_, QStringLiteral("midi-%1").arg(scale_ * 100));
    CloseEditor();
}

// Each toggle panel: its colour inside a lowered bevel, whole on every side, in the screen's
// pixels: the red 5 V panels, the blue velocity and the green pitch-bend panels.
TEST_P(AtScale, ToggleBevelsAreWhole) {
    ASSERT_TRUE(StartScaled());
    const QRect content = OnPicture(origin_, kConfigContent, QRect(0, 0, 469, 223), scale_);
    const QImage page = picture_.copy(content);
    const std::tuple<const char*, QRgb, int> columns[] = {{"5V", qRgb(255, 0, 0), 4},
                                                          {"velocity", qRgb(0, 0, 255), 3},
                                                          {"pitch bend", qRgb(0, 128, 0), 3}};
    for (const auto& [column, colour, count] : columns) {
        const QStringList faults = BevelFaults(page, colour, count, scale_);
        EXPECT_TRUE(faults.isEmpty()) << column << ":\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
    }
    CloseEditor();
}

INSTANTIATE_TEST_SUITE_P(Display, AtScale, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

} // namespace
} // namespace zelton::test
