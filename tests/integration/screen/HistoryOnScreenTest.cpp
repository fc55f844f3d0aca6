// Undo and redo, and copy and paste, in the real editor on an X server with a JACK server: the
// keys as the keyboard gives them, the mouse's wheel, drag and clicks, the bytes that reach the
// converter (a JACK sink), what the window shows afterwards and what the presets file holds after
// the close; a preset copied in one running editor and pasted into another through the X
// clipboard. The tool bar's menu is captured.

#include "ScreenFixture.h"
#include "preset/PresetText.h"

#include <QDeadlineTimer>
#include <QThread>

namespace zelton::test {
namespace {

// Places on the Config page's content (below the tool bar): the "Divide by" label in the "MIDI
// Clock " group, the "NoteRef" label in "Master", the 5 V toggle of CV0 in "DAC".
const QRect kDivider(116 + 66, 4 + 21, 27, 16);
const QRect kNoteRef(4 + 62, 4 + 61, 37, 16);
const QRect kRangeCv0(4 + 232, 92 + 37, 13, 13);
const QRect kContent(0, 0, 469, 223);

constexpr auto kKeysSettle = 300ms;

class HistoryOnScreenTest : public ScreenTest {
protected:
    QPoint At(const QRect& place) const {
        return OnPicture(origin_, kConfigContent, place, scale_).center();
    }
    QImage Content(const QImage& window) const {
        return window.copy(OnPicture(origin_, kConfigContent, kContent, scale_));
    }
    // The keys, once the window has the keyboard's focus; the editor is given time to act.
    void Keys(const std::string& combination) {
        ASSERT_TRUE(watch_->Keys(combination));
        QThread::msleep(kKeysSettle.count());
    }
    // Waits for the messages after the start-up's patch-bay set-up and judges them.
    void ExpectOnTheWire(const std::vector<Bytes>& sent, const char* what) {
        std::vector<Bytes> expected = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
        expected.insert(expected.end(), sent.begin(), sent.end());
        const SinkReport report = sink_->Collect(expected.size(), kSendTimeout);
        const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
        EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
        delivery.PrintExcused(what);
    }
};

// With real-time sending on, each undo and redo sends exactly the byte it changes; undoing every
// step leaves the window as it was at the start, and the presets file as it was.
TEST_F(HistoryOnScreenTest, TheKeysTakeBackWheelDragAndClickAndTheConverterFollows) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, true)));
    ASSERT_TRUE(StartEditor(0));
    const QImage start = Content(picture_);

    ASSERT_TRUE(watch_->Wheel(window_, At(kDivider), 2)); // 24 -> 25, 26: one step
    ASSERT_TRUE(watch_->Focus(window_));
    Keys("ctrl+z");       // 24
    Keys("ctrl+shift+z"); // 26
    // Far above the label: the note goes to its highest, 127, at the move and at the release.
    ASSERT_TRUE(watch_->Drag(window_, At(kNoteRef), At(kNoteRef) - QPoint(0, 200)));
    ASSERT_TRUE(watch_->Click(window_, At(kRangeCv0))); // 5 V of CV0 off
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull());
    EXPECT_NE(Content(picture_), start);
    Save(picture_, QStringLiteral("history-edited"));
    Keys("ctrl+z"); // the toggle
    Keys("ctrl+z"); // the drag
    Keys("ctrl+z"); // the wheel
    Keys("ctrl+y"); // the wheel again
    Keys("ctrl+z");

    const Bytes preset = Preset(kFirstControllers);
    ExpectOnTheWire(
        {ConverterParameter(46, 25), ConverterParameter(46, 26), ConverterParameter(46, 24),
         ConverterParameter(46, 26), ConverterParameter(36, 127), ConverterParameter(36, 127),
         ConverterParameter(51, 0x0E), ConverterParameter(51, 0x0F), ConverterParameter(36, 60),
         ConverterParameter(46, 24), ConverterParameter(46, 26), ConverterParameter(46, 24)},
        "HistoryOnScreen keys");
    const QImage undone = watch_->CaptureDrawn(window_, kDrawTimeout);
    ASSERT_FALSE(undone.isNull());
    EXPECT_EQ(Content(undone), start) << "the Config page does not look as it did at the start";
    CloseEditor();
    EXPECT_EQ(editor_.ReadPresets(), PresetFile());
}

// Keys on a value label are taken back as a drag is: a burst of them is one step, and Ctrl+Z
// sends the converter what the undo of a drag to the same value sends. The drag's click gave the
// label the keyboard.
TEST_F(HistoryOnScreenTest, KeysOnALabelAreTakenBackAsADragIs) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, true)));
    ASSERT_TRUE(StartEditor(0));
    ASSERT_TRUE(watch_->Drag(window_, At(kNoteRef), At(kNoteRef) - QPoint(0, 200)));
    ASSERT_TRUE(watch_->Focus(window_));
    Keys("ctrl+z"); // the drag: back to 60
    // One burst: each key well within a second of the one before.
    for (const char* key : {"Up", "Up", "Up", "End"}) {
        ASSERT_TRUE(watch_->Keys(key));
    }
    QThread::msleep(kKeysSettle.count());
    Keys("ctrl+z");       // the keys, all of them
    Keys("ctrl+shift+z"); // and again
    Keys("ctrl+z");

    ExpectOnTheWire({ConverterParameter(36, 127), ConverterParameter(36, 127),
                     ConverterParameter(36, 60), // the drag taken back
                     ConverterParameter(36, 61), ConverterParameter(36, 62),
                     ConverterParameter(36, 63), ConverterParameter(36, 127),
                     ConverterParameter(36, 60), // the keys taken back: as the drag
                     ConverterParameter(36, 127), ConverterParameter(36, 60)},
                    "HistoryOnScreen label keys");
    CloseEditor();
    EXPECT_EQ(editor_.ReadPresets(), PresetFile());
}

// With real-time sending off the same keys send nothing; what the presets hold at the close is
// what the last redo left.
TEST_F(HistoryOnScreenTest, WithoutRealTimeTheKeysSendNothingAndTheFileGetsTheResult) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, false)));
    ASSERT_TRUE(StartEditor(0));
    ASSERT_TRUE(watch_->Wheel(window_, At(kDivider), 3)); // 27
    ASSERT_TRUE(watch_->Click(window_, At(kRangeCv0)));
    ASSERT_TRUE(watch_->Focus(window_));
    Keys("ctrl+z");
    Keys("ctrl+z");
    Keys("ctrl+shift+z"); // the wheel's 27 again, the 5 V switch stays on
    ExpectOnTheWire({}, "HistoryOnScreen offline");
    CloseEditor();
    QByteArray expected = PresetFile();
    expected[11] = 27;
    EXPECT_EQ(editor_.ReadPresets(), expected);
}

TEST_F(HistoryOnScreenTest, TheToolBarMenuOffersUndoRedoCopyAndPaste) {
    ASSERT_TRUE(StartEditor(0));
    ASSERT_TRUE(watch_->Wheel(window_, At(kDivider), 1));
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull()) << "the wheel changed nothing";
    const QPoint preset2 =
        OnPicture(origin_, {0, 0}, QRect(kPreset2Button, 1, 25, 25), scale_).center();
    const QImage before = watch_->CaptureScreen();
    ASSERT_TRUE(watch_->Click(window_, preset2, 3));
    QImage screen;
    const QDeadlineTimer opened(kDrawTimeout);
    while (!opened.hasExpired() && (screen.isNull() || screen == before)) {
        QThread::msleep(200);
        screen = watch_->CaptureScreen();
    }
    QThread::msleep(300); // drawn whole
    screen = watch_->CaptureScreen();
    Save(screen, QStringLiteral("edit-menu"));
    // The menu opens below and right of the pointer, over nothing but the tool bar and page.
    const QRect window = watch_->Geometry(window_);
    const QPoint pointer = window.topLeft() + preset2;
    const QImage menu = screen.copy(
        QRect(pointer, QSize(static_cast<int>(320 * scale_), static_cast<int>(120 * scale_))));
    const std::vector<Word> words = ReadAllWords(menu);
    QStringList read;
    for (const Word& word : words) {
        read << word.text;
    }
    auto has = [&](const QString& text) { return read.contains(text); };
    // The entries that can act now, in black; the greyed ones are the unit tests' to check.
    for (const char* word : {"Undo", "Clock", "divider", "Copy", "Preset", "Ctrl+Z", "Ctrl+C"}) {
        EXPECT_TRUE(has(QString::fromLatin1(word)))
            << "the menu does not read \"" << word << "\": " << read.join(' ').toStdString();
    }
    ASSERT_TRUE(watch_->Focus(window_));
    ASSERT_TRUE(watch_->Keys("Escape"));

    // Nothing on the clipboard is a preset: a paste changes nothing and says so beside the
    // preset buttons, briefly.
    const QImage closed = watch_->CaptureDrawn(window_, kDrawTimeout);
    Keys("ctrl+v");
    const QImage noted = watch_->CaptureDrawn(window_, kDrawTimeout, closed);
    ASSERT_FALSE(noted.isNull()) << "the paste showed nothing";
    Save(noted, QStringLiteral("paste-no-preset"));
    const QRect note = OnPicture(origin_, {0, 0}, QRect(332, 0, 137, 27), scale_);
    const QStringList noteRead = ReadTexts(noted.copy(note));
    EXPECT_TRUE(AnyReads(
        noteRead, [](const QString& text) { return text == QStringLiteral("No preset to paste"); }))
        << "the note reads " << Readings(noteRead);
    EXPECT_EQ(Content(noted), Content(closed)) << "the paste changed the page";
    const QImage gone = watch_->CaptureDrawn(window_, 10s, noted);
    ASSERT_FALSE(gone.isNull()) << "the note stayed";
    EXPECT_EQ(gone, closed);
    CloseEditor();
}

// Ctrl+C in one editor, Ctrl+V in another, both running: the second gets the preset through the
// X clipboard, as readable text and in the editor's own format, sends it as a recall does, and
// keeps it.
TEST_F(HistoryOnScreenTest, APresetCopiedInOneEditorPastesIntoAnother) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, false)));
    ASSERT_TRUE(StartEditor(0));
    ClickToolbarButton(kPreset2Button); // shows preset 2; real-time sending is off here
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull()) << "preset 2 did not show";
    ASSERT_TRUE(watch_->Focus(window_));
    Keys("ctrl+c");
    const Bytes second = Preset(kSecondControllers);
    std::optional<QString> copied;
    const QDeadlineTimer deadline(10s);
    while (!copied && !deadline.hasExpired()) {
        copied = watch_->ClipboardText(1s);
    }
    ASSERT_TRUE(copied.has_value()) << "the first editor holds no text on the clipboard";
    PresetBlock block{};
    std::copy(second.begin(), second.end(), block.begin());
    EXPECT_EQ(copied->toStdString(), PresetAsText(block));

    // The second editor, in a directory of its own, sends in real time.
    EditorRun other(EditorProgram());
    ASSERT_TRUE(other.IsReady());
    ASSERT_TRUE(other.WritePresets(PresetFile()));
    ASSERT_TRUE(other.WriteSettings(Remembered(600, 108, true)));
    ASSERT_TRUE(other.Start(xvfb_.Display()));
    const std::optional<WindowId> otherWindow =
        watch_->WaitForWindow(kMainTitle, kWindowTimeout, other.ProcessId());
    ASSERT_TRUE(otherWindow.has_value()) << "the second editor's window did not show";
    ASSERT_FALSE(watch_->CaptureDrawn(*otherWindow, kDrawTimeout).isNull());
    ASSERT_TRUE(watch_->Focus(*otherWindow));
    Keys("ctrl+v");

    // Both set-ups, then the paste into the second editor's preset 1, all seventeen bytes.
    std::vector<Bytes> sent = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
    const std::vector<Bytes> pasted = BulkSend(second);
    sent.insert(sent.end(), pasted.begin(), pasted.end());
    ExpectOnTheWire(sent, "HistoryOnScreen paste");
    const QImage shown = watch_->CaptureDrawn(*otherWindow, kDrawTimeout);
    Save(shown, QStringLiteral("pasted-preset"));

    ASSERT_TRUE(watch_->Close(*otherWindow));
    ASSERT_TRUE(other.WaitForEnd(30s)) << "the second editor did not end after its close";
    EXPECT_TRUE(other.EndedWell());
    QByteArray expected = PresetFile();
    expected.replace(0, kPresetSize,
                     QByteArray(reinterpret_cast<const char*>(second.data()), kPresetSize));
    EXPECT_EQ(other.ReadPresets(), expected);
    CloseEditor();
    EXPECT_EQ(editor_.ReadPresets(), PresetFile()) << "the copy changed the first editor's presets";
}

} // namespace
} // namespace zelton::test
