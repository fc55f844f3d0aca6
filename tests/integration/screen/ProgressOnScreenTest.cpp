// The progress window of a bulk send as the X server shows it.

#include "ScreenFixture.h"

#include <algorithm>
#include <cstdio>

namespace zelton::test {
namespace {

// During a bulk send the progress window shows its gauge from 0 %, growing with each message,
// and 100 % before it hides. The send takes no user input meanwhile: a preset button clicked
// while the window shows acts only once the send has ended.
TEST_F(ScreenTest, TheProgressWindowIsPaintedThroughoutABulkSend) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, true)));
    // The patch-bay set-up, the send of preset 1, then the send of preset 2 that the click asks.
    ASSERT_TRUE(StartEditor(2 + 2 * kPresetSize));

    watch_->WatchWindows();
    ClickToolbarButton(kSendAllButton);
    const ShownWindow shown = watch_->RecordShown(
        kProgressTitle, kSendTimeout, [&](WindowId) { ClickToolbarButton(kPreset2Button); });
    ASSERT_NE(shown.window, 0U) << "the progress window did not show";
    ASSERT_TRUE(shown.hidden) << "the progress window did not hide";

    // Until the window system has shown the window, nothing of it is drawn; from then on every
    // picture is the gauge.
    std::vector<int> percents;
    std::vector<QImage> texts;
    QImage midway;
    bool painted = false;
    for (const QImage& picture : shown.pictures) {
        const GaugeReading gauge = ReadGauge(picture);
        if (!gauge.fault.isEmpty()) {
            EXPECT_FALSE(painted) << "after the gauge showed: " << gauge.fault.toStdString();
            continue;
        }
        painted = true;
        if (percents.empty() || percents.back() != gauge.percent) {
            percents.push_back(gauge.percent);
            texts.push_back(gauge.text);
        }
        if (gauge.percent <= 52) {
            midway = picture;
        }
    }
    const GaugeReading last = ReadGauge(shown.last);
    std::string seen;
    for (int percent : percents) {
        seen += std::to_string(percent) + "% ";
    }
    std::printf("progress window: %zu pictures, steps seen %s\n", shown.pictures.size(),
                seen.c_str());
    ASSERT_TRUE(painted) << "no picture of the window showed the gauge (" << shown.pictures.size()
                         << " pictures; the last: "
                         << ReadGauge(shown.pictures.back()).fault.toStdString() << ")";
    EXPECT_EQ(percents.front(), 0) << "steps seen: " << seen;
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << seen;
    // Each step stays at least one 85 ms cycle of the server: a busy machine may hide a few.
    EXPECT_GE(percents.size(), 10U) << "steps seen: " << seen;
    EXPECT_TRUE(last.fault.isEmpty()) << "when hidden: " << last.fault.toStdString();
    EXPECT_EQ(last.percent, 100) << "the last picture before the window hid";
    // The percentage written over the bar says what the bar shows.
    const QString digits = QStringLiteral("0123456789%");
    for (std::size_t i = 0; i < percents.size(); ++i) {
        const QString expected = QString::number(percents[i]) + QLatin1Char('%');
        const QStringList read = ReadTexts(texts[i], TextLayout::Line, digits);
        EXPECT_TRUE(AnyReads(read, [&](const QString& text) { return text == expected; }))
            << expected.toStdString() << " reads " << Readings(read);
    }
    if (last.fault.isEmpty()) {
        const QStringList read = ReadTexts(last.text, TextLayout::Line, digits);
        EXPECT_TRUE(AnyReads(read, [](const QString& text) { return text == "100%"; }))
            << "100% reads " << Readings(read);
    }
    if (!midway.isNull()) {
        Save(midway, QStringLiteral("progress"));
    }

    // On the wire: the set-up, all of preset 1, then all of preset 2: the click waited.
    const SinkReport report = sink_->Finish(kSendTimeout);
    std::vector<Bytes> expected = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
    for (const Bytes& message : BulkSend(Preset(kFirstControllers))) {
        expected.push_back(message);
    }
    for (const Bytes& message : BulkSend(Preset(kSecondControllers))) {
        expected.push_back(message);
    }
    // A message lost while the server ran late is excused only as JackTestSupport.h says.
    const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("ProgressOnScreen");
    CloseEditor();
}

} // namespace
} // namespace zelton::test
