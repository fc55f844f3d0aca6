// Undo and redo, copy and paste and the MIDI monitor of the main window, over the virtual MIDI
// service and driven as the user drives them: mouse gestures on the controls, the keys, the tool
// bar's menu. What the converter receives, what the window shows and what the presets hold.

#include "WindowEditingFixture.h"
#include "editor/editing/EditHistory.h"
#include "editor/editing/PresetClipboard.h"
#include "editor/monitor/TMidiMonitor.h"
#include "editor/widgets/PageControl.h"
#include "preset/PresetBytes.h"
#include "preset/PresetText.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>

namespace zelton::editor::test {
namespace {

class WindowHistoryTest : public WindowEditingTest {
protected:
    void SetUp() override {
        WindowEditingTest::SetUp();
        Form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
        QApplication::clipboard()->clear();
    }

    // A press, moves up by `pixels` in steps, and the release: one drag.
    void Drag(const char* name, int pixels) {
        controls::Tsnpotlab* label = Label(name);
        SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
        for (int y = 4; y >= 5 - pixels; --y) {
            SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
        }
        SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 5 - pixels});
    }
    void Wheel(const char* name, int notches) {
        QWidget* label = Label(name);
        const QPointF at(5, 5);
        QWheelEvent event(at, label->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &event);
    }
    // A key with Ctrl (and Shift), where the focus is, as the keyboard gives it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &Form(), key, modifiers);
    }
    void Undo() { Key(Qt::Key_Z); }
    // Plain keys to a control that was given the keyboard, as Tab gives it.
    void KeysTo(const char* name, std::initializer_list<Qt::Key> keys) {
        auto* control = Form().findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        if (!control->hasFocus()) {
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); })) << name;
        }
        for (const Qt::Key key : keys) {
            QTest::keyClick(control, key);
        }
    }
    // A value set on a label through its accessible value, as an assistive tool sets it; done
    // once the event loop has run.
    void SetByTool(const char* name, int value) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Label(name));
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->valueInterface(), nullptr);
        face->valueInterface()->setCurrentValue(value);
        QApplication::processEvents();
    }
    // A value label reporting a change as a key or an assistive tool would: an edit no gesture
    // brackets, which is a step of its own once the event loop has run.
    void Edit(const char* name, int state) {
        Report(name, state);
        QApplication::processEvents();
    }
    // The main window active again, as the window manager makes it after a dialog.
    void BackToTheWindow() {
        QApplication::setActiveWindow(&Form());
        ASSERT_EQ(QApplication::activeWindow(), &Form());
    }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    static QStringList Entries(const QMenu* menu) {
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                entries << action->text() + (action->isEnabled() ? "" : " (greyed)");
            }
        }
        return entries;
    }
    void CloseMenu(QMenu* menu) {
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }

    void LoadFile(const Bytes& bytes) {
        const QString path = QDir(dataDirectory_.path()).filePath("bass.ZN3");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), kPresetSize);
        file.close();
        dialogs_.answer = path.toStdString();
        Button("SpeedButton8")->click();
    }
    [[nodiscard]] PresetBlock Stored(int preset) const { return store_->Preset(preset); }
};

// --- one step per user action, taken back and made again, with real-time sending on and off ---

struct StepCase {
    const char* kind;
    bool realTime;
};

class EachKindOfStep : public WindowHistoryTest, public ::testing::WithParamInterface<StepCase> {
protected:
    // Runs the user's action; returns the byte it changed.
    int Act(const std::string& kind) {
        if (kind == "drag") {
            Drag("snpotlab3", 20);
            return kClockDivider;
        }
        if (kind == "wheel") {
            Wheel("snpotlab12", 1);
            Wheel("snpotlab12", 1);
            Wheel("snpotlab12", 2);
            return kTriggerThreshold;
        }
        if (kind == "list") {
            Choose("ComboBox2", 75); // controller 74
            return kCcCv0;
        }
        if (kind == "bpm") {
            Choose("ComboBox1", 0); // "  1 Bpm ": the divider becomes 96
            return kClockDivider;
        }
        if (kind == "toggle") {
            ClickPanel(21);
            return kRangeByte;
        }
        if (kind == "keys") {
            KeysTo("snpotlab3", {Qt::Key_Up, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Down});
            EXPECT_EQ(StoredByte(kClockDivider), 24 + 1 + 1 + 25 - 1);
            return kClockDivider;
        }
        if (kind == "space") {
            KeysTo("Panel21", {Qt::Key_Space});
            return kRangeByte;
        }
        if (kind == "tool") {
            SetByTool("snpotlab12", 40);
            return kTriggerThreshold;
        }
        ADD_FAILURE() << "no such kind " << kind;
        return 0;
    }
};

TEST_P(EachKindOfStep, OneStepUndoneAndRedoneThroughTheEditPath) {
    const StepCase step = GetParam();
    RealTime(step.realTime);
    const int byte = Act(step.kind);
    const std::uint8_t before = kStartPreset[static_cast<std::size_t>(byte)];
    const std::uint8_t after = StoredByte(byte);
    ASSERT_NE(after, before) << "the action changed nothing";
    service_.ClearWire(out_);

    Undo();
    EXPECT_EQ(StoredByte(byte), before);
    EXPECT_EQ(Stored(0), kStartPreset) << "the whole preset is as it was";
    const std::vector<Bytes> undoWire =
        step.realTime ? std::vector<Bytes>{Parameter(0, 35 + byte, before)} : std::vector<Bytes>{};
    EXPECT_EQ(WireOf(out_), undoWire) << "exactly the byte that changed, as the edit sent it";
    service_.ClearWire(out_);

    Redo();
    EXPECT_EQ(StoredByte(byte), after);
    const std::vector<Bytes> redoWire =
        step.realTime ? std::vector<Bytes>{Parameter(0, 35 + byte, after)} : std::vector<Bytes>{};
    EXPECT_EQ(WireOf(out_), redoWire);
    EXPECT_TRUE(Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EachKindOfStep,
    ::testing::Values(StepCase{"drag", true}, StepCase{"drag", false}, StepCase{"wheel", true},
                      StepCase{"wheel", false}, StepCase{"list", true}, StepCase{"list", false},
                      StepCase{"bpm", true}, StepCase{"toggle", true}, StepCase{"toggle", false},
                      StepCase{"keys", true}, StepCase{"keys", false}, StepCase{"space", true},
                      StepCase{"space", false}, StepCase{"tool", true}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        return std::string(info.param.kind) + (info.param.realTime ? "RealTime" : "Offline");
    });

// The window shows the result: labels, lists, panels and the play mode's looks.
TEST_F(WindowHistoryTest, UndoAndRedoShowTheResult) {
    Drag("snpotlab3", 20);
    const int dragged = Label("snpotlab3")->State();
    ClickPanel(28); // off: the lists of output 0 are disabled
    Edit("snpotlab2", 1);
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Multi2"));
    EXPECT_FALSE(List("ComboBox2")->isEnabled());

    Undo();
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Mono"));
    EXPECT_EQ(Panel(30)->Color(), QColor(0, 255, 0)) << "Mono shows the Cc panels 1 to 3 on";
    Undo();
    EXPECT_TRUE(Panel(28)->IsOn());
    EXPECT_TRUE(List("ComboBox2")->isEnabled());
    Undo();
    EXPECT_EQ(Label("snpotlab3")->State(), 24);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 2); // "  4 Bpm "
    // From another page too: the Config page comes forward to show the result.
    Find<TPageControl>("PageControl1")->SetActivePage(kMidiPage);
    Redo();
    EXPECT_EQ(Find<TPageControl>("PageControl1")->ActivePageIndex(), kConfigPage);
    EXPECT_EQ(Label("snpotlab3")->State(), dragged);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 6); // " Div by N "
    // Ctrl+Y is redo too.
    Key(Qt::Key_Y);
    EXPECT_FALSE(Panel(28)->IsOn());
    EXPECT_FALSE(List("ComboBox6")->isEnabled());
}

TEST_F(WindowHistoryTest, AWheelBurstIsOneStepAndAPauseStartsAnother) {
    Wheel("snpotlab11", 1);
    Wheel("snpotlab11", 1);
    Wheel("snpotlab11", 1);
    EXPECT_EQ(StoredByte(kTriggerDuration), 4);
    QTest::qWait(static_cast<int>(kBurstGap.count()) + 200);
    Wheel("snpotlab11", 1);
    Undo();
    EXPECT_EQ(StoredByte(kTriggerDuration), 4);
    Undo();
    EXPECT_EQ(StoredByte(kTriggerDuration), 1);
}

// Keys that bring a label to where a drag brought it are taken back as the drag is: the same
// message, and made again the same way.
TEST_F(WindowHistoryTest, KeysUndoneSendWhatAnUndoneDragSends) {
    RealTime(true);
    Drag("snpotlab11", 20);
    const int dragged = Label("snpotlab11")->State();
    ASSERT_GT(dragged, 1);
    service_.ClearWire(out_);
    Undo();
    const std::vector<Bytes> dragUndone = WireOf(out_);
    service_.ClearWire(out_);
    Redo();
    const std::vector<Bytes> dragRedone = WireOf(out_);
    Undo();
    ASSERT_EQ(Stored(0), kStartPreset);
    ASSERT_EQ(dragUndone, (std::vector<Bytes>{Parameter(0, 35 + kTriggerDuration, 1)}));

    for (int i = 1; i < dragged; ++i) {
        KeysTo("snpotlab11", {Qt::Key_Up});
    }
    ASSERT_EQ(StoredByte(kTriggerDuration), dragged);
    service_.ClearWire(out_);
    Undo();
    EXPECT_EQ(Stored(0), kStartPreset);
    EXPECT_EQ(WireOf(out_), dragUndone);
    service_.ClearWire(out_);
    Redo();
    EXPECT_EQ(StoredByte(kTriggerDuration), dragged);
    EXPECT_EQ(WireOf(out_), dragRedone);
}

// A burst of keys ends when the keys rest, and when another control is used; keys that cannot
// move the value change nothing. Each Ctrl+Z shows where a step began.
TEST_F(WindowHistoryTest, WhereABurstOfKeysEnds) {
    KeysTo("snpotlab12", {Qt::Key_Up, Qt::Key_Up});
    KeysTo("snpotlab12", {Qt::Key_Up}); // soon after: the same step
    QTest::qWait(static_cast<int>(kBurstGap.count()) + 200);
    KeysTo("snpotlab12", {Qt::Key_Up}); // 16, after a rest
    KeysTo("snpotlab11", {Qt::Key_Up});
    KeysTo("snpotlab12", {Qt::Key_Up}); // 17, after keys on another label
    Wheel("snpotlab12", 1);
    KeysTo("snpotlab12", {Qt::Key_Up}); // 19, after the wheel
    ClickPanel(21);
    KeysTo("snpotlab12", {Qt::Key_Up, Qt::Key_Home}); // 20 and 0, after a click
    KeysTo("snpotlab12", {Qt::Key_Home, Qt::Key_Down, Qt::Key_PageDown});
    ASSERT_EQ(StoredByte(kTriggerThreshold), 0);
    ASSERT_EQ(StoredByte(kTriggerDuration), 2);

    struct After {
        int threshold, duration;
        bool rangeAsAtStart;
    };
    const std::vector<After> undone = {{19, 2, false}, {19, 2, true}, {18, 2, true}, {17, 2, true},
                                       {16, 2, true},  {16, 1, true}, {15, 1, true}, {12, 1, true}};
    for (std::size_t i = 0; i < undone.size(); ++i) {
        Undo();
        EXPECT_EQ(StoredByte(kTriggerThreshold), undone[i].threshold) << "undo " << i + 1;
        EXPECT_EQ(StoredByte(kTriggerDuration), undone[i].duration) << "undo " << i + 1;
        EXPECT_EQ(StoredByte(kRangeByte) == kStartPreset[static_cast<std::size_t>(kRangeByte)],
                  undone[i].rangeAsAtStart)
            << "undo " << i + 1;
    }
    EXPECT_EQ(Stored(0), kStartPreset);
}

// A key held down is one step however long it repeats; leaving the label and coming back begins
// a new step, however soon.
TEST_F(WindowHistoryTest, AKeyHeldDownIsOneStepAndLeavingTheLabelEndsIt) {
    KeysTo("snpotlab3", {});
    for (int i = 0; i < 30; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(Label("snpotlab3"), &repeat);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(Label("snpotlab3"), &release);
    EXPECT_EQ(StoredByte(kClockDivider), 54);

    Label("snpotlab11")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Label("snpotlab11")->hasFocus(); }));
    KeysTo("snpotlab3", {Qt::Key_Down});
    EXPECT_EQ(StoredByte(kClockDivider), 53);
    Undo();
    EXPECT_EQ(StoredByte(kClockDivider), 54);
    Undo();
    EXPECT_EQ(StoredByte(kClockDivider), 24);
}

// A loaded parameter file is one step; taking it back sends the bytes it changed, paced as a
// bulk send, on the channel of the preset as it is then.
TEST_F(WindowHistoryTest, ALoadedFileIsOneStepAndItsBytesGoBackPaced) {
    RealTime(true);
    Bytes bytes(kStartPreset.begin(), kStartPreset.end());
    bytes[kChannel] = 2;
    bytes[kCcGate1] = 64;
    bytes[kRangeByte] = 5;
    LoadFile(bytes);
    EXPECT_EQ(MasterLabel(), 3);
    // With real-time sending on the loaded preset went out whole, as a recall sends it.
    EXPECT_EQ(service_.Wire(out_).size(), static_cast<std::size_t>(kPresetSize));
    BackToTheWindow(); // from the progress window
    service_.ClearWire(out_);
    // The progress window gives the keyboard back to the main window once the loop has run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &Form(); }));
    Undo();
    EXPECT_EQ(Stored(0), kStartPreset);
    EXPECT_EQ(MasterLabel(), 1);
    const auto wire = service_.Wire(out_);
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_EQ(wire[0].bytes, Parameter(0, 35, 0));
    EXPECT_EQ(wire[1].bytes, Parameter(0, 35 + kCcGate1, 255));
    EXPECT_EQ(wire[2].bytes, Parameter(0, 35 + kRangeByte, 0));
    for (std::size_t i = 1; i < wire.size(); ++i) {
        EXPECT_GT(wire[i].time - wire[i - 1].time, std::chrono::milliseconds(5)) << i;
    }
    EXPECT_EQ(progress_->Gauge().MaxValue(), 3);
    EXPECT_FALSE(progress_->isVisible());

    BackToTheWindow(); // from the progress window
    service_.ClearWire(out_);
    Redo();
    EXPECT_EQ(WireOf(out_),
              (std::vector<Bytes>{Parameter(2, 35, 2), Parameter(2, 35 + kCcGate1, 64),
                                  Parameter(2, 35 + kRangeByte, 5)}));
}

TEST_F(WindowHistoryTest, EachPresetKeepsItsHistoryAcrossRecalls) {
    Edit("snpotlab6", 40);
    Button("spdPar3")->click();
    Edit("snpotlab6", 50);
    Button("spdPar1")->click();
    Undo();
    EXPECT_EQ(store_->GetByte(0, kNoteRef), 12);
    EXPECT_EQ(store_->GetByte(2, kNoteRef), 50);
    Button("spdPar3")->click();
    Undo();
    EXPECT_EQ(store_->GetByte(2, kNoteRef), 12);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C -1"));
}

// The converter's change of channel is not undone: the channel stays, the rest goes back.
TEST_F(WindowHistoryTest, TheConvertersChannelChangeIsNotTakenBack) {
    RealTime(true);
    Edit("snpotlab4", 3);  // the editor's channel: a step
    Edit("snpotlab6", 60); // a step
    WhenChannelDialogShows([](TForm10& dialog) {
        dialog.NewChannel().SetState(10);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    Button("SpeedButton12")->click();
    BackToTheWindow();
    EXPECT_EQ(StoredByte(kChannel), 9);
    // The monitor tells the command from the lowest-note setting it looks like.
    Form().OpenMidiMonitor();
    MidiLogModel& log = Form().MidiMonitor()->Model();
    Form().MidiMonitor()->Sync();
    EXPECT_EQ(log.CellText(log.rowCount() - 1, MidiLogModel::kMeaning),
              QStringLiteral("change of channel to 10, channel 3"));
    BackToTheWindow();
    service_.ClearWire(out_);
    Undo();
    EXPECT_EQ(StoredByte(kNoteRef), 12);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(9, 36, 12)}));
    Undo(); // the editor's channel step: its byte was changed since, so nothing is left of it
    EXPECT_EQ(StoredByte(kChannel), 9);
    EXPECT_EQ(MasterLabel(), 10);
    EXPECT_EQ(WireOf(out_).size(), 1u);
}

// Inside a list's typing field the keys are the field's own; elsewhere they are the window's,
// and a click on a panel takes the keys back to the window.
TEST_F(WindowHistoryTest, TheKeysOfAListsTypingFieldAreItsOwn) {
    Edit("snpotlab6", 40);
    QLineEdit* field = List("ComboBox4")->lineEdit();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    const QString picked = field->text();
    QTest::keyClicks(field, QStringLiteral("xy"));
    const QString typed = field->text();
    ASSERT_NE(typed, picked);
    Undo();
    EXPECT_NE(field->text(), typed) << "the field took back its typing";
    Key(Qt::Key_Y);
    EXPECT_EQ(field->text(), typed) << "and made it again";
    EXPECT_EQ(StoredByte(kNoteRef), 40) << "the window's undo ran in a typing field";

    ClickPanel(22);
    EXPECT_FALSE(field->hasFocus());
    Undo();
    EXPECT_EQ(StoredByte(kRangeByte), 0);
    Undo();
    EXPECT_EQ(StoredByte(kNoteRef), 12);
}

// A pick leaves the focus in the list, whose field has no typing of its own to take back: the
// keys take back the pick.
TEST_F(WindowHistoryTest, AfterAPickTheKeysTakeItBackFromTheList) {
    RealTime(true);
    QComboBox* list = List("ComboBox7");
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    Choose("ComboBox7", 65); // controller 64
    ASSERT_EQ(StoredByte(kCcGate1), 64);
    service_.ClearWire(out_);
    Undo();
    EXPECT_EQ(StoredByte(kCcGate1), 255);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + kCcGate1, 255)}));
    Redo();
    EXPECT_EQ(StoredByte(kCcGate1), 64);
    EXPECT_TRUE(list->hasFocus());
}

// --- the tool bar's menu ---

TEST_F(WindowHistoryTest, TheToolBarMenuNamesWhatItWouldDoAndGreysWhatItCannot) {
    QMenu* menu = OpenMenu(Button("spdPar2"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), (QStringList{"Undo\tCtrl+Z (greyed)", "Redo\tCtrl+Shift+Z (greyed)",
                                          "Copy Preset\tCtrl+C", "Paste Preset\tCtrl+V (greyed)"}));
    CloseMenu(menu);

    Drag("snpotlab3", 10);
    ClickPanel(13);
    Undo();
    menu = OpenMenu(Find<QFrame>("Panel8"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), (QStringList{"Undo Clock divider\tCtrl+Z",
                                          "Redo GATE0 trigger/retrigger mode\tCtrl+Shift+Z",
                                          "Copy Preset\tCtrl+C", "Paste Preset\tCtrl+V (greyed)"}));
    // Its entries act as the keys do.
    menu->actions().at(0)->trigger();
    CloseMenu(menu);
    EXPECT_EQ(StoredByte(kClockDivider), 24);

    // "Copy Preset" (before the last entry) puts a preset on the clipboard: "Paste Preset" is
    // no longer greyed.
    menu = OpenMenu(Button("spdPar1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    menu->actions().at(menu->actions().size() - 2)->trigger();
    CloseMenu(menu);
    menu = OpenMenu(Button("spdPar1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().last()->isEnabled()) << "a preset on the clipboard now";
    CloseMenu(menu);
}

// --- copy and paste ---

TEST_F(WindowHistoryTest, CopyPresetOnePasteIntoPresetThree) {
    Edit("snpotlab3", 30);
    Choose("ComboBox5", 8);
    const PresetBlock first = Stored(0);
    Key(Qt::Key_C);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasFormat(kPresetMimeType));
    EXPECT_EQ(copied->text().toStdString(), PresetAsText(first));

    RealTime(true);
    Button("spdPar3")->click();
    BackToTheWindow(); // from the progress window of the recall
    service_.ClearWire(out_);
    Key(Qt::Key_V);
    EXPECT_EQ(Stored(2), first);
    EXPECT_EQ(Label("snpotlab3")->State(), 30);
    // Sent as a recall sends it: all seventeen, paced.
    const auto wire = WireOf(out_);
    ASSERT_EQ(wire.size(), 17u);
    for (int i = 0; i < kPresetSize; ++i) {
        EXPECT_EQ(wire[static_cast<std::size_t>(i)],
                  Parameter(0, 35 + i, first[static_cast<std::size_t>(i)]));
    }
    // One step: it goes back whole, sending the two bytes it had changed.
    BackToTheWindow();
    service_.ClearWire(out_);
    Undo();
    EXPECT_EQ(Stored(2), kStartPreset);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + kCcCv3, 255),
                                                Parameter(0, 35 + kClockDivider, 24)}));
    EXPECT_EQ(Stored(0), first) << "preset 1 untouched";
}

TEST_F(WindowHistoryTest, TextFromAMailPastesAndTextThatIsNotAPresetSaysSo) {
    PresetBlock mailed = kStartPreset;
    mailed[kNoteRef] = 36;
    mailed[kCcCv1] = 1;
    QString quoted = QStringLiteral("Try this one:\n");
    for (const QString& line : QString::fromStdString(PresetAsText(mailed)).split('\n')) {
        quoted += QStringLiteral("> ") + line + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(quoted);
    Key(Qt::Key_V);
    EXPECT_EQ(Stored(0), mailed);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C 1"));

    QApplication::clipboard()->setText(QStringLiteral("see you at the gig"));
    Key(Qt::Key_V);
    EXPECT_EQ(Stored(0), mailed) << "nothing changed";
    auto* note = Find<QLabel>("PresetNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("No preset to paste"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 6000)) << "the note stays";
    EXPECT_TRUE(Shown().empty());
}

// --- what reaches the presets file ---

TEST_F(WindowHistoryTest, ThePresetsFileGetsWhatUndoLeft) {
    Edit("snpotlab12", 200);
    Edit("snpotlab11", 9);
    Undo();
    Close();
    const Bytes file = ReadFile(Form().PresetFilePath());
    ASSERT_EQ(file.size(), kPresetFileSize);
    EXPECT_EQ(file[kTriggerThreshold], 200);
    EXPECT_EQ(file[kTriggerDuration], 1);
}

// --- the MIDI monitor ---

TEST_F(WindowHistoryTest, TheMonitorListsABulkSendAndAPlayedKeyboard) {
    Find<TPageControl>("PageControl1")->SetActivePage(kMidiPage);
    Find<QPushButton>("MonitorButton")->click();
    TMidiMonitor* monitor = Form().MidiMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("MIDI Monitor"));
    const int before = monitor->Model().rowCount(); // the start-up's patch-bay set-up
    ASSERT_EQ(before, 2);
    EXPECT_EQ(monitor->Model().CellText(0, MidiLogModel::kMeaning), QStringLiteral("KTZ2 input 2"));

    Button("SpeedButton1")->click();
    service_.InjectShort(0, 0x90, 0x3C, 0x64);
    ASSERT_TRUE(service_.WaitIdle());
    MidiLogModel& model = monitor->Model();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        monitor->Sync();
        return model.rowCount() == before + 18 &&
               model.CellText(before + 16, MidiLogModel::kOutcome) == QStringLiteral("sent");
    }));
    for (int i = 0; i < kPresetSize; ++i) {
        const int row = before + i;
        EXPECT_EQ(model.CellText(row, MidiLogModel::kDirection), QStringLiteral("Out"));
        EXPECT_EQ(model.CellText(row, MidiLogModel::kDevice), QStringLiteral("Out A"));
        EXPECT_EQ(model.CellText(row, MidiLogModel::kOutcome), QStringLiteral("sent"));
    }
    EXPECT_EQ(model.CellText(before + kCcCv0, MidiLogModel::kBytes),
              QStringLiteral("F0 70 7D 00 25 0F 0F F7"));
    EXPECT_EQ(model.CellText(before + kCcCv0, MidiLogModel::kMeaning),
              QStringLiteral("CV0 controller = none, channel 1"));
    const int played = before + kPresetSize;
    EXPECT_EQ(model.CellText(played, MidiLogModel::kDirection), QStringLiteral("In"));
    EXPECT_EQ(model.CellText(played, MidiLogModel::kDevice), QStringLiteral("In A"));
    EXPECT_EQ(model.CellText(played, MidiLogModel::kMeaning),
              QStringLiteral("Note on C 3, velocity 100, channel 1"));
}

// A send that fails shows in the monitor with the port's text.
TEST_F(WindowHistoryTest, TheMonitorShowsAFailedSend) {
    RealTime(true);
    Form().OpenMidiMonitor();
    service_.FailCall(Call::OutLongMsg, midi::MIDIERR_NOTREADY, 0, 1);
    Edit("snpotlab12", 7);
    ASSERT_EQ(Shown().size(), 1u);
    MidiLogModel& model = Form().MidiMonitor()->Model();
    Form().MidiMonitor()->Sync();
    const int last = model.rowCount() - 1;
    EXPECT_EQ(model.CellText(last, MidiLogModel::kOutcome),
              QStringLiteral("failed: ") + Shown()[0].text);
}

} // namespace
} // namespace zelton::editor::test
