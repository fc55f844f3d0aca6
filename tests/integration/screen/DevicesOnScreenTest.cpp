// The output list as the X server shows it while the chosen converter is not connected, and once
// it is plugged in, read back by OCR.

#include "ScreenFixture.h"

namespace zelton::test {
namespace {

TEST_F(ScreenTest, TheOutputListSaysWhenTheChosenDeviceIsNotConnectedAndFollowsItsComing) {
    // Chosen by name when it was last there; this time it is plugged in after the start.
    const std::string converter = "Zelton";
    const std::string device = converter + ":in";
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, false)));
    ASSERT_TRUE(editor_.WriteDeviceNames({std::nullopt, device}));
    ASSERT_TRUE(StartEditor(0));
    ShowPage(QStringLiteral("MIDI"));

    const auto readOutput = [&] {
        const std::vector<QRect> devices = WhiteFields(picture_, QSize(200, 14));
        EXPECT_EQ(devices.size(), 2U) << Places(devices);
        return devices.size() == 2 ? ReadTexts(picture_.copy(devices[1])) : QStringList();
    };
    Save(picture_, QStringLiteral("midi-not-connected"));
    const QStringList waiting = readOutput();
    EXPECT_TRUE(AnyReads(waiting,
                         [&](const QString& text) {
                             return text == QString::fromStdString(device + " (not connected)");
                         }))
        << "Out reads " << Readings(waiting);

    JackSink plugged(ZELTON_JACK_SINK_PROGRAM, converter);
    ASSERT_TRUE(plugged.Start(0, 20s));
    const QImage before = picture_;
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, before);
    ASSERT_FALSE(picture_.isNull()) << "the list did not change";
    Save(picture_, QStringLiteral("midi-connected"));
    const QStringList connected = readOutput();
    EXPECT_TRUE(AnyReads(
        connected, [&](const QString& text) { return text == QString::fromStdString(device); }))
        << "Out reads " << Readings(connected);
    CloseEditor();
    (void)plugged.Finish(1s);
}

} // namespace
} // namespace zelton::test
