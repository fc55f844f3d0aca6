// The MIDI monitor in the real editor on an X server with a JACK server: opened from the button
// on the MIDI page, it lists a bulk send to the converter (a JACK sink) and what a keyboard (a
// JACK source) plays, each row with its time, direction, device, bytes, meaning and outcome. The
// rows are read from the screen by OCR once, and whole from the clipboard after the monitor's
// Ctrl+C, which copies them as text.

#include "ScreenFixture.h"

#include <QDeadlineTimer>
#include <QThread>

namespace zelton::test {
namespace {

const std::string kMonitorTitle = "MIDI Monitor";
// The button in the free space of the MIDI page.
const QRect kMonitorButton(336, 218, 129, 25);

TEST_F(ScreenTest, TheMonitorListsABulkSendAndAPlayedKeyboard) {
    ASSERT_TRUE(StartEditor(0));
    ShowPage(QStringLiteral("MIDI"));
    ASSERT_TRUE(
        watch_->Click(window_, OnPicture(origin_, kMidiContent, kMonitorButton, scale_).center()));
    const std::optional<WindowId> monitor = watch_->WaitForWindow(kMonitorTitle, kWindowTimeout);
    ASSERT_TRUE(monitor.has_value()) << "the monitor did not open";
    EXPECT_FALSE(watch_->Geometry(*monitor).intersects(watch_->Geometry(window_)))
        << "the monitor covers the main window";

    ShowPage(QStringLiteral("Config"));
    // The first new picture may still be the tab's own change: the page is back once its tool
    // bar is.
    const QDeadlineTimer back(kDrawTimeout);
    while (!FindPageOrigin(picture_, scale_) && !back.hasExpired()) {
        picture_ = watch_->Capture(window_);
    }
    ASSERT_TRUE(FindPageOrigin(picture_, scale_).has_value()) << "the Config page did not show";
    ClickToolbarButton(kSendAllButton);
    const SinkReport report = sink_->Collect(2 + kPresetSize, kSendTimeout);
    const std::vector<Bytes> sent = [] {
        std::vector<Bytes> all = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
        const std::vector<Bytes> preset = BulkSend(Preset(kFirstControllers));
        all.insert(all.end(), preset.begin(), preset.end());
        return all;
    }();
    const Delivery delivery = CheckDelivery(sent, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("MonitorOnScreen");
    for (const char* message : {"90 3C 64", "80 3C 40", "B2 4A 0A"}) {
        ASSERT_TRUE(source_->Send(message, 10s).has_value());
    }

    // The rows as text: copied from the monitor with its own Ctrl+C (no row selected: all).
    QStringList rows;
    const QDeadlineTimer deadline(kSendTimeout);
    while (!deadline.hasExpired()) {
        ASSERT_TRUE(watch_->Focus(*monitor));
        ASSERT_TRUE(watch_->Keys("ctrl+c"));
        const std::optional<QString> text = watch_->ClipboardText(5s);
        rows = text ? text->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
        // Every send settled, and the keyboard's three messages read.
        if (rows.size() == 2 + kPresetSize + 3 &&
            !rows.join('\n').contains(QStringLiteral("\tsending"))) {
            break;
        }
        QThread::msleep(200);
    }
    ASSERT_EQ(rows.size(), 2 + kPresetSize + 3) << rows.join('\n').toStdString();
    std::vector<QStringList> cells;
    for (const QString& row : rows) {
        cells.push_back(row.split(QLatin1Char('\t')));
        ASSERT_EQ(cells.back().size(), 6) << row.toStdString();
        EXPECT_TRUE(QTime::fromString(cells.back()[0], QStringLiteral("HH:mm:ss.zzz")).isValid())
            << row.toStdString();
    }
    EXPECT_EQ(cells[0][5], QStringLiteral("KTZ2 input 2"));
    EXPECT_EQ(cells[1][5], QStringLiteral("KTZ2 merge off"));
    for (int i = 0; i < kPresetSize; ++i) {
        const QStringList& row = cells[static_cast<std::size_t>(2 + i)];
        EXPECT_EQ(row[1], QStringLiteral("Out"));
        EXPECT_EQ(row[2].toStdString(), sink_->PortName());
        EXPECT_EQ(row[3].toStdString(), Hex(sent[static_cast<std::size_t>(2 + i)]));
        // A message the server ran too late to confirm says so; none is said sent that failed.
        EXPECT_TRUE(row[4] == QStringLiteral("sent") ||
                    row[4] == QStringLiteral("could not confirm"))
            << row.join(' ').toStdString();
    }
    EXPECT_EQ(cells[2 + 2][5],
              QStringLiteral("CV0 controller = 1 Modulation Wheel (coarse), channel 1"));
    EXPECT_EQ(cells[2 + 11][5],
              QStringLiteral("Clock divider = divide MIDI clock by 24, \"  4 Bpm \", channel 1"));
    const QStringList& on = cells[2 + kPresetSize];
    EXPECT_EQ(on[1], QStringLiteral("In"));
    EXPECT_EQ(on[2].toStdString(), source_->PortName());
    EXPECT_EQ(on[3], QStringLiteral("90 3C 64"));
    EXPECT_EQ(on[5], QStringLiteral("Note on C 3, velocity 100, channel 1"));
    EXPECT_EQ(on[4], QStringLiteral("received"));
    EXPECT_EQ(cells[2 + kPresetSize + 1][5],
              QStringLiteral("Note off C 3, velocity 64, channel 1"));
    EXPECT_EQ(cells[2 + kPresetSize + 2][5],
              QStringLiteral("Controller 74 Sound Brightness = 10, channel 3"));

    // And once from the screen: the last rows stand at the bottom of the table.
    const QImage picture = watch_->CaptureDrawn(*monitor, kDrawTimeout);
    ASSERT_FALSE(picture.isNull());
    Save(picture, QStringLiteral("midi-monitor"));
    const std::vector<Word> words = ReadAllWords(picture);
    auto has = [&](const QString& text) {
        return std::any_of(words.begin(), words.end(),
                           [&](const Word& word) { return word.text == text; });
    };
    for (const char* word :
         {"Pause", "Clear", "Copy", "Meaning", "Outcome", "Brightness", "received", "sent"}) {
        EXPECT_TRUE(has(QString::fromLatin1(word)))
            << "the monitor does not read \"" << word << "\"";
    }
    CloseEditor();
}

} // namespace
} // namespace zelton::test
