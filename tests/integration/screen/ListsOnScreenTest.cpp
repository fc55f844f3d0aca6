// The lists of both pages as the X server shows them, read back by OCR.

#include "ScreenFixture.h"

namespace zelton::test {
namespace {

// Every list shows its entry from the first letter: the controller lists after the start and
// after a recall, the clock presets, and both device lists.
TEST_F(ScreenTest, ListsShowTheirEntriesFromTheFirstLetter) {
    // Zero lets the sink record any number of events; this test judges only what the screen shows.
    ASSERT_TRUE(StartEditor(0));
    // Reads the eight controller lists of the Config page for one preset. The white fields of 100
    // x 14 are sorted into the DAC and Gate group boxes, each of which must hold exactly four, and
    // `when` names the moment in every failure message.
    auto check = [&](const std::array<int, 8>& controllers, const char* when) {
        const QRect dac =
            OnPicture(origin_, kConfigContent, kConfigGroups[kDacGroup].place, scale_);
        const QRect gate =
            OnPicture(origin_, kConfigContent, kConfigGroups[kGateGroup].place, scale_);
        std::vector<QRect> cv;
        std::vector<QRect> gates;
        for (const QRect& field : WhiteFields(picture_, QSize(100, 14))) {
            if (dac.contains(field)) {
                cv.push_back(field);
            } else if (gate.contains(field)) {
                gates.push_back(field);
            }
        }
        ASSERT_EQ(cv.size(), 4U) << when;
        ASSERT_EQ(gates.size(), 4U) << when;
        // Indexes 0 to 3 take the DAC fields and 4 to 7 the Gate fields, in the order WhiteFields
        // returns them, matching CV0..CV3 and GATE0..GATE3 in `controllers`. For example, i = 5
        // takes gates[1] and, after the start, controller 100, Registered Parameter (fine).
        for (std::size_t i = 0; i < 8; ++i) {
            const QRect field = i < 4 ? cv[i] : gates[i - 4];
            // Normalised the same way as the readings, so a trailing blank in a name, as with
            // controller 97, does not count.
            const QString expected = NormalisedText(kControllerNames.at(controllers[i]));
            const QStringList read = ReadTexts(picture_.copy(field));
            EXPECT_TRUE(AnyReads(
                read,
                [&](const QString& text) { return ShowsFromFirstLetter(text, expected, 12); }))
                << when << ", list " << i << " reads " << Readings(read) << " for \""
                << expected.toStdString() << "\"";
        }
    };
    check(kFirstControllers, "after the start");
    const QRect clock =
        OnPicture(origin_, kConfigContent, kConfigGroups[kClockGroup].place, scale_);
    // The clock presets are narrower fields of 40 x 14, kept only where they lie inside the MIDI
    // Clock group box; each must read 4 Bpm, which matches the divider of 24 that both presets
    // hold.
    for (const QRect& field : WhiteFields(picture_, QSize(40, 14))) {
        if (clock.contains(field)) {
            const QStringList read = ReadTexts(picture_.copy(field));
            EXPECT_TRUE(AnyReads(read, [](const QString& text) { return text == "4 Bpm"; }))
                << "the clock presets read " << Readings(read);
        }
    }
    Save(picture_, QStringLiteral("config"));

    const QImage before = picture_;
    // The recall of preset 2 changes every controller list, so a new picture is captured before
    // check reads them again.
    ClickToolbarButton(kPreset2Button);
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, before);
    ASSERT_FALSE(picture_.isNull()) << "preset 2 did not show";
    check(kSecondControllers, "after the recall of preset 2");

    ShowPage(QStringLiteral("MIDI"));
    Save(picture_, QStringLiteral("midi"));
    // The two device lists of the MIDI page are the white fields of 200 x 14. The first is taken
    // as In, the keyboard's list, and the second as Out, the converter's list.
    const std::vector<QRect> devices = WhiteFields(picture_, QSize(200, 14));
    ASSERT_EQ(devices.size(), 2U) << Places(devices);
    const std::pair<QString, std::string> lists[] = {{QStringLiteral("In"), source_->PortName()},
                                                     {QStringLiteral("Out"), sink_->PortName()}};
    for (std::size_t i = 0; i < 2; ++i) {
        const QStringList read = ReadTexts(picture_.copy(devices[i]));
        const QString expected = QString::fromStdString(lists[i].second);
        EXPECT_TRUE(AnyReads(
            read, [&](const QString& text) { return ShowsFromFirstLetter(text, expected, 20); }))
            << lists[i].first.toStdString() << " reads " << Readings(read) << " for \""
            << expected.toStdString() << "\"";
    }
    // Closing here lets TearDown skip its own close, since CloseEditor clears window_.
    CloseEditor();
}

} // namespace
} // namespace zelton::test
