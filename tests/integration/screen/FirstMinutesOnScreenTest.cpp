// What a musician meets in the first minutes with the editor, on the X server and at the
// converter: picking the output alone, a first start without presets, the commands that send
// only with real-time sending on, a loaded parameter file, where the file dialogs open, the
// window's smallest size and where typing goes after a value label was clicked. The boxes the
// editor shows are read by OCR.

#include "ScreenFixture.h"
#include "editor/mainwindow/TForm1.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace zelton::test {
namespace {

const std::string kBoxTitle = "zelton-editor"; // the program's own boxes
const std::string kNoMidiTitle = "No MIDI !!!";
const std::string kOpenTitle = "Open ZELTON V3 Parameter File";
const std::string kSaveTitle = "Save ZELTON v3 Parameter File";

// Tool-bar buttons (left edges) beside those of the fixture.
constexpr int kLoadButton = 1;
constexpr int kSaveButton = 26;
constexpr int kFlashButton = 126;

// Places on the Config page's content panel (below the tool bar).
const QRect kCv0Field(4 + 26, 92 + 33, 161, 21);       // ComboBox2, in the "DAC" group
const QRect kNoteRefFrame(4 + 62, 4 + 61, 37, 16);     // snpotlab6, in the "Master" group
const QRect kClockListField(116 + 12, 4 + 46, 85, 21); // ComboBox1, in the "MIDI Clock" group
// The velocity toggles of CV1 and CV2, 13 x 13, in the "DAC" group: Panel25 and Panel15.
const QRect kVelocityCv1(4 + 208, 92 + 55 + 4, 13, 13);
const QRect kVelocityCv2(4 + 208, 92 + 77 + 4, 13, 13);
// The channel dialog's "New" label and its Ok button, in the dialog.
const QRect kNewChannel(128, 20, 27, 16);
const QRect kOkButton(96, 52, 93, 25);

constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kSilver = qRgb(192, 192, 192);

// What a first start holds in every preset: channel 1, note 12, no controllers, threshold 12,
// divider 24, duration 1, Mono with the four Cc switches on, every other switch off.
const Bytes kStartPreset = {0, 12, 255, 255, 255, 255, 255, 255, 255, 255, 12, 24, 1, 15, 0, 0, 0};

struct Box {
    std::string title;
    WindowId window = 0;
    QImage picture;
    QStringList readings;
    [[nodiscard]] bool Reads(const QString& words) const {
        return AnyReads(readings, [&](const QString& text) { return text.contains(words); });
    }
};

QString Shown(const Box& box) {
    return QString::fromStdString(box.title + ": " + Readings(box.readings));
}

QString OfPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

bool WriteFile(const QString& path, const Bytes& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size())) == static_cast<qsizetype>(bytes.size());
}

class FirstMinutesTest : public ScreenTest {
protected:
    // The first box of the editor (its own, or one under "No MIDI !!!") shown within `timeout`,
    // read by OCR once it is drawn.
    std::optional<Box> WaitForBox(std::chrono::milliseconds timeout) {
        const QDeadlineTimer deadline(timeout);
        do {
            for (const std::string& title : {kBoxTitle, kNoMidiTitle}) {
                if (const auto window = watch_->WaitForWindow(title, 0ms)) {
                    return ReadBox(title, *window);
                }
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }
    // A window the program has not drawn yet holds whatever the screen showed there, steady
    // enough to pass for drawn: the box is read again until its OK button shows.
    Box ReadBox(const std::string& title, WindowId window) {
        Box box{title, window, {}, {}};
        const QDeadlineTimer deadline(kDrawTimeout);
        do {
            box.picture = watch_->CaptureDrawn(window, kDrawTimeout);
            const std::vector<Word> words = ReadAllWords(box.picture);
            if (std::any_of(words.begin(), words.end(),
                            [](const Word& word) { return word.text == QStringLiteral("OK"); })) {
                break;
            }
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        box.readings = ReadTexts(box.picture, TextLayout::Sparse);
        return box;
    }
    // Answers the box as its OK button does, and waits until it has gone.
    void Answer(const Box& box) {
        ASSERT_TRUE(watch_->Close(box.window));
        const QDeadlineTimer deadline(kDrawTimeout);
        while (watch_->WaitForWindow(box.title, 0ms) && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
    }
    // Fails for any box the editor shows within `timeout`, and answers it.
    void ExpectNoBox(std::chrono::milliseconds timeout, const char* when) {
        if (const auto box = WaitForBox(timeout)) {
            ADD_FAILURE() << when << ", a box: " << Shown(*box).toStdString();
            Answer(*box);
        }
    }

    // The file dialog titled `title` once the files of its folder are listed: true when a word
    // of it begins with `name` (read by OCR). The picture is kept as `shot`.
    bool DialogLists(const std::string& title, const QString& name, const QString& shot,
                     WindowId& dialog) {
        const auto shown = watch_->WaitForWindow(title, kDrawTimeout);
        if (!shown) {
            ADD_FAILURE() << "no dialog " << title;
            return false;
        }
        dialog = *shown;
        // The folder is listed a moment after the dialog shows.
        const QDeadlineTimer deadline(20s);
        QImage picture;
        std::vector<Word> words;
        do {
            picture = watch_->CaptureDrawn(dialog, kDrawTimeout);
            words = ReadAllWords(picture);
            if (std::any_of(words.begin(), words.end(),
                            [&](const Word& word) { return word.text.startsWith(name); })) {
                Save(picture, shot);
                return true;
            }
            QThread::msleep(500);
        } while (!deadline.hasExpired());
        Save(picture, shot);
        QStringList read;
        for (const Word& word : words) {
            read << word.text;
        }
        ADD_FAILURE() << title << " lists no " << name.toStdString() << ", it reads "
                      << read.join(QLatin1Char('|')).toStdString();
        return false;
    }
    // Types a path into the file dialog's name field and opens it: Return, once more when the
    // first one only closed the list of completions.
    void ChooseFile(const std::string& title, const QString& path) {
        // Typed into the name field once the dialog is drawn and has the keyboard.
        const auto dialog = watch_->WaitForWindow(title, kDrawTimeout);
        ASSERT_TRUE(dialog.has_value()) << "no dialog " << title;
        ASSERT_FALSE(watch_->CaptureDrawn(*dialog, kDrawTimeout).isNull());
        QThread::msleep(500);
        ASSERT_TRUE(watch_->Type(path));
        QThread::msleep(300);
        for (int i = 0; i < 2 && watch_->WaitForWindow(title, 0ms); ++i) {
            ASSERT_TRUE(watch_->PressKey("Return"));
            QThread::msleep(700);
        }
        ASSERT_FALSE(watch_->WaitForWindow(title, 0ms)) << "the dialog stayed";
    }

    [[nodiscard]] QRect OnConfig(const QRect& place) const {
        return OnPicture(origin_, kConfigContent, place, scale_);
    }
    // The text of a list's field on the Config page, without the field's frame and arrow.
    [[nodiscard]] QRect FieldText(const QRect& field) const {
        const int frame = static_cast<int>(3 * scale_);
        return OnConfig(field).adjusted(frame, frame, -frame - static_cast<int>(20 * scale_),
                                        -frame);
    }
    [[nodiscard]] QString Documents() const {
        return OfPath(editor_.Home(), QStringLiteral("Documents"));
    }
};

// After a start without MIDI nothing is chosen on either side. Picking the converter under "Out"
// alone opens it: no box about an input of no name, and a send reaches the converter.
TEST_F(FirstMinutesTest, PickingOutAloneOpensTheOutput) {
    ASSERT_TRUE(editor_.WriteSettings({71, 108, 0, 0, 1, 2, -1, -1, 0}));
    ASSERT_TRUE(StartEditor(kPresetSize));

    // The start says in words that no output is chosen.
    const auto atStart = WaitForBox(20s);
    ASSERT_TRUE(atStart.has_value()) << "no box at the start";
    Save(atStart->picture, QStringLiteral("box-no-output-chosen"));
    EXPECT_EQ(atStart->title, kNoMidiTitle) << Shown(*atStart).toStdString();
    EXPECT_TRUE(atStart->Reads(QStringLiteral("No MIDI output device is chosen")))
        << Shown(*atStart).toStdString();
    Answer(*atStart);

    ShowPage(QStringLiteral("MIDI"));
    const std::vector<QRect> devices = WhiteFields(picture_, QSize(200, 14));
    ASSERT_EQ(devices.size(), 2U) << Places(devices);
    ASSERT_TRUE(watch_->Click(window_, devices[1].center()));
    QThread::msleep(500);
    ASSERT_TRUE(watch_->PressKey("Down"));
    ASSERT_TRUE(watch_->PressKey("Return"));
    ExpectNoBox(3s, "after picking Out");
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout);
    Save(picture_, QStringLiteral("midi-out-picked"));
    // The focused field's blinking text cursor stands before the first letter, where OCR may
    // take it for a character: three pictures 350 ms apart hold at least one without it.
    QStringList out = ReadTexts(picture_.copy(devices[1]));
    for (int i = 0; i < 2; ++i) {
        QThread::msleep(350);
        out += ReadTexts(watch_->Capture(window_).copy(devices[1]));
    }
    EXPECT_TRUE(AnyReads(
        out, [](const QString& text) { return ShowsFromFirstLetter(text, kConverterName, 12); }))
        << "Out reads " << Readings(out);

    ShowPage(QStringLiteral("Config"));
    ClickToolbarButton(kSendAllButton);
    const SinkReport report = sink_->Finish(kSendTimeout);
    ExpectNoBox(1s, "after the send");
    const Delivery delivery =
        CheckDelivery(BulkSend(Preset(kFirstControllers)), report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("PickingOutAloneOpensTheOutput");
    CloseEditor();
}

// A first start without presets and settings shows what a send puts on the wire: the four Cc
// switches lit, the clock list at the divider's preset, the lowest note by its name, and no
// velocity on CV2 with the PIC 16F876 chosen.
TEST_F(FirstMinutesTest, AFirstStartShowsWhatItSends) {
    ASSERT_TRUE(editor_.RemovePresets());
    ASSERT_TRUE(StartEditor(2 + kPresetSize)); // the patch-bay set-up, then the send
    Save(picture_, QStringLiteral("first-start"));

    // Lime only on the Cc switches there: the play mode's "Mono" is lime too.
    const QImage dac = picture_.copy(OnConfig(kConfigGroups[kDacGroup].place));
    const QStringList cc = BevelFaults(dac, kLime, 4, scale_);
    EXPECT_TRUE(cc.isEmpty()) << "Cc switches:\n" << cc.join(QLatin1Char('\n')).toStdString();
    const QStringList clock = ReadTexts(picture_.copy(FieldText(kClockListField)));
    EXPECT_TRUE(AnyReads(clock,
                         [](const QString& text) {
                             return QString(text).remove(QLatin1Char(' ')) ==
                                    QStringLiteral("4Bpm");
                         }))
        << "the clock list reads " << Readings(clock);
    // Inside the frame's edges; aqua on black, read as dark on light.
    const int edge = static_cast<int>(2 * scale_);
    QImage note = picture_.copy(OnConfig(kNoteRefFrame).adjusted(edge, edge, -edge, -edge));
    note.invertPixels();
    const QStringList noteRef =
        ReadTexts(note, TextLayout::Line, QStringLiteral("ABCDEFG# -0123456789"));
    EXPECT_TRUE(AnyReads(noteRef,
                         [](const QString& text) {
                             return QString(text).remove(QLatin1Char(' ')) == QStringLiteral("C-1");
                         }))
        << "NoteRef reads " << Readings(noteRef);
    EXPECT_EQ(picture_.pixel(OnConfig(kVelocityCv1).center()), kSilver) << "velocity on CV1";
    EXPECT_NE(picture_.pixel(OnConfig(kVelocityCv2).center()), kSilver)
        << "velocity on CV2 shows with the PIC 16F876";

    ClickToolbarButton(kSendAllButton);
    const SinkReport report = sink_->Finish(kSendTimeout);
    std::vector<Bytes> expected = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
    for (const Bytes& message : BulkSend(kStartPreset)) {
        expected.push_back(message);
    }
    const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("AFirstStartShowsWhatItSends");
    CloseEditor();
}

// With real-time sending off, "Send Write to Flash" and the channel dialog's Ok say that the
// converter was told nothing, and nothing is sent.
TEST_F(FirstMinutesTest, WithRealTimeOffFlashAndChannelSayTheConverterWasNotTold) {
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, false)));
    ASSERT_TRUE(StartEditor(0));

    ClickToolbarButton(kFlashButton);
    const auto flash = WaitForBox(10s);
    EXPECT_TRUE(flash.has_value()) << "no word after \"Send Write to Flash\"";
    if (flash) {
        Save(flash->picture, QStringLiteral("box-flash-not-sent"));
        EXPECT_EQ(flash->title, kBoxTitle);
        EXPECT_TRUE(flash->Reads(QStringLiteral("Real-time sending is off")) &&
                    flash->Reads(QStringLiteral("did not write its flash")))
            << Shown(*flash).toStdString();
        Answer(*flash);
    }

    ClickToolbarButton(kChannelButton);
    const auto dialog = watch_->WaitForWindow(kChannelTitle, kDrawTimeout);
    ASSERT_TRUE(dialog.has_value()) << "the channel dialog did not show";
    ASSERT_FALSE(watch_->CaptureDrawn(*dialog, kDrawTimeout).isNull());
    const auto inDialog = [&](const QRect& place) {
        return QRect(place.topLeft() * scale_, place.size() * scale_).center();
    };
    // "New" one up, from 1 to 2, with a right click; then Ok.
    ASSERT_TRUE(watch_->Click(*dialog, inDialog(kNewChannel), 3));
    QThread::msleep(300);
    ASSERT_TRUE(watch_->Click(*dialog, inDialog(kOkButton)));
    const auto channel = WaitForBox(10s);
    EXPECT_TRUE(channel.has_value()) << "no word after the channel dialog's Ok";
    if (channel) {
        Save(channel->picture, QStringLiteral("box-channel-not-sent"));
        EXPECT_EQ(channel->title, kBoxTitle);
        EXPECT_TRUE(channel->Reads(QStringLiteral("the converter was not told")) &&
                    channel->Reads(QStringLiteral("still listens on channel 1")) &&
                    channel->Reads(QStringLiteral("now sends on channel 2")))
            << Shown(*channel).toStdString();
        Answer(*channel);
    }

    // Nothing but the start's patch-bay set-up went out.
    const SinkReport report = sink_->Finish(1s);
    const Delivery delivery =
        CheckDelivery({{0xCF, 0x02}, {0xBF, 0x1F, 0x00}}, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("WithRealTimeOffFlashAndChannelSayTheConverterWasNotTold");
    CloseEditor();
}

// With real-time sending on, a loaded parameter file reaches the converter whole, as a recall
// sends it.
TEST_F(FirstMinutesTest, WithRealTimeOnALoadedFileIsSentAsARecallSendsIt) {
    const Bytes file = Preset(kSecondControllers);
    const QString path = OfPath(Documents(), QStringLiteral("bassline.ZN3"));
    ASSERT_TRUE(WriteFile(path, file));
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, true)));
    ASSERT_TRUE(StartEditor(2 + kPresetSize));

    watch_->WatchWindows();
    ClickToolbarButton(kLoadButton);
    ChooseFile(kOpenTitle, path);
    // The send shows its progress window, as a recall's does.
    const ShownWindow progress = watch_->RecordShown(kProgressTitle, 20s);
    EXPECT_NE(progress.window, 0U) << "no progress window: the loaded file was not sent";
    const SinkReport report = sink_->Finish(kSendTimeout);
    std::vector<Bytes> expected = {{0xCF, 0x02}, {0xBF, 0x1F, 0x00}};
    for (const Bytes& message : BulkSend(file)) {
        expected.push_back(message);
    }
    const Delivery delivery = CheckDelivery(expected, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty()) << delivery.FaultText() << report.errors;
    delivery.PrintExcused("WithRealTimeOnALoadedFileIsSentAsARecallSendsIt");
    ExpectNoBox(1s, "after the load");
    CloseEditor();
}

// The file dialogs open in the documents folder, then in the folder last used for a parameter
// file, also at the next start. With real-time sending off a loaded file is not sent.
TEST_F(FirstMinutesTest, FileDialogsOpenInTheFolderLastUsed) {
    const QString sets = OfPath(editor_.Home(), QStringLiteral("sets"));
    ASSERT_TRUE(
        WriteFile(OfPath(Documents(), QStringLiteral("bassline.ZN3")), Preset(kFirstControllers)));
    ASSERT_TRUE(WriteFile(OfPath(sets, QStringLiteral("drones.ZN3")), Preset(kSecondControllers)));
    ASSERT_TRUE(editor_.WriteSettings(Remembered(71, 108, false)));
    ASSERT_TRUE(StartEditor(0));

    WindowId dialog = 0;
    ClickToolbarButton(kLoadButton);
    ASSERT_TRUE(
        DialogLists(kOpenTitle, QStringLiteral("bassline"), QStringLiteral("open-dialog"), dialog));
    ChooseFile(kOpenTitle, OfPath(sets, QStringLiteral("drones.ZN3")));
    ClickToolbarButton(kSaveButton);
    EXPECT_TRUE(
        DialogLists(kSaveTitle, QStringLiteral("drones"), QStringLiteral("save-dialog"), dialog));
    if (dialog != 0) {
        ASSERT_TRUE(watch_->Close(dialog));
    }
    const SinkReport report = sink_->Finish(1s);
    const Delivery delivery =
        CheckDelivery({{0xCF, 0x02}, {0xBF, 0x1F, 0x00}}, report, sink_->Period());
    EXPECT_TRUE(delivery.faults.empty())
        << "the load sent: " << delivery.FaultText() << report.errors;
    CloseEditor();
    EXPECT_EQ(editor_.ReadParameterFolder(), std::optional(sets.toStdString()));

    sink_.reset();
    ASSERT_TRUE(StartEditor(0));
    ClickToolbarButton(kLoadButton);
    EXPECT_TRUE(DialogLists(kOpenTitle, QStringLiteral("drones"),
                            QStringLiteral("open-dialog-next-start"), dialog));
    if (dialog != 0) {
        ASSERT_TRUE(watch_->Close(dialog));
    }
    CloseEditor();
}

// The window asks the window manager to keep it no smaller than its layout, so no control is
// ever cut off.
TEST_F(FirstMinutesTest, TheWindowIsNoSmallerThanItsLayout) {
    ASSERT_TRUE(StartEditor(0));
    const std::optional<QSize> minimum = watch_->MinimumSize(window_);
    ASSERT_TRUE(minimum.has_value()) << "the window may be shrunk to nothing";
    EXPECT_EQ(*minimum, editor::kClientSize * scale_);
    CloseEditor();
}

// Once a value label was clicked, typing no longer goes into the list used before it.
TEST_F(FirstMinutesTest, AClickedValueLabelTakesTheKeyboard) {
    ASSERT_TRUE(StartEditor(0));
    const QRect field = FieldText(kCv0Field);
    ASSERT_TRUE(watch_->Click(window_, field.center()));
    QThread::msleep(300);
    // A left click steps NoteRef down by one; with real-time sending off nothing is sent.
    ASSERT_TRUE(watch_->Click(window_, OnConfig(kNoteRefFrame).center()));
    picture_ = watch_->CaptureDrawn(window_, kDrawTimeout, picture_);
    ASSERT_FALSE(picture_.isNull()) << "the click on NoteRef changed nothing";
    const QImage before = picture_.copy(field);

    ASSERT_TRUE(watch_->Type(QStringLiteral("20")));
    QThread::msleep(700);
    const QImage whole = watch_->Capture(window_);
    Save(whole, QStringLiteral("typed-after-value-label"));
    const QImage after = whole.copy(field);
    const QStringList read = ReadTexts(after);
    EXPECT_TRUE(after == before) << "the CV0 list changed; it reads " << Readings(read);
    EXPECT_TRUE(AnyReads(
        read,
        [](const QString& text) { return ShowsFromFirstLetter(text, kControllerNames.at(1), 12); }))
        << "the CV0 list reads " << Readings(read);
    CloseEditor();
}

} // namespace
} // namespace zelton::test
