// The main window from the keyboard alone: one Tab order that follows the page, every value,
// list and switch set with keys, the tool and preset buttons pressed with Space and Return, and
// the converter getting exactly what the mouse would have sent. The keys go where a keyboard's
// go: to the widget that has the focus.

#include "WindowEditingFixture.h"
#include "editor/widgets/PageControl.h"
#include "preset/PresetBytes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

// Names as the failure messages show them.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace zelton::editor::test {
namespace {

class KeyboardTest : public WindowEditingTest {
protected:
    void SetUp() override {
        WindowEditingTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }

    [[nodiscard]] static QWidget* Focused() { return QApplication::focusWidget(); }

    // The control that has the focus, by its layout name: a list's field counts as its list.
    [[nodiscard]] static QString FocusedName() {
        QWidget* focused = Focused();
        if (focused == nullptr) {
            return QStringLiteral("(nothing)");
        }
        if (qobject_cast<QLineEdit*>(focused) != nullptr &&
            qobject_cast<QComboBox*>(focused->parentWidget()) != nullptr) {
            focused = focused->parentWidget();
        }
        if (qobject_cast<QTabBar*>(focused) != nullptr) {
            return QStringLiteral("(tabs)");
        }
        return focused->objectName();
    }

    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(Focused(), nullptr);
        QTest::keyClick(Focused(), key, modifiers);
    }
    static void Keys(Qt::Key key, int times) {
        for (int i = 0; i < times; ++i) {
            Key(key);
        }
    }
    // Tab until the control named `name` has the focus; false when Tab goes round without it.
    [[nodiscard]] static bool TabTo(const QString& name) {
        for (int i = 0; i < 100 && FocusedName() != name; ++i) {
            Key(Qt::Key_Tab);
        }
        return FocusedName() == name;
    }
    // After a window of the program came and went (the progress window): the main window active
    // again, with a control that has the keys, once the window system said so.
    [[nodiscard]] static bool KeyboardBack() {
        return QTest::qWaitFor([] { return Focused() != nullptr; });
    }
    void StartAtTheTabs() {
        Find<TPageControl>("PageControl1")->Tabs()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(FocusedName(), QStringLiteral("(tabs)"));
    }
};

// The Config page as it reads: Master, MIDI Clock, Triggers, the DAC rows and the Gate rows each
// from left to right, then the tool bar and the preset buttons, and round to the tabs again. The
// window starts with the PIC 16F876's limits, which hide the velocity switch of CV2 (Panel15).
const QStringList kConfigOrder = {
    "snpotlab2",     "snpotlab4",     "snpotlab6",                                // Master
    "snpotlab3",     "ComboBox1",                                                 // MIDI Clock
    "snpotlab11",    "snpotlab12",    "Panel2",                                   // Triggers
    "Panel28",       "ComboBox2",     "Panel20",                                  // CV0
    "Panel29",       "ComboBox3",     "Panel24",      "Panel25",       "Panel21", // CV1
    "Panel30",       "ComboBox4",     "Panel6",       "Panel22",                  // CV2
    "Panel31",       "ComboBox5",     "Panel26",      "Panel27",       "Panel23", // CV3
    "ComboBox6",     "Panel13",       "ComboBox7",    "Panel14",                  // GATE0, GATE1
    "ComboBox8",     "Panel16",       "ComboBox9",    "Panel19",                  // GATE2, GATE3
    "SpeedButton8",  "SpeedButton17", "SpeedButton1", "SpeedButton10",            // the tool bar
    "SpeedButton12", "spdPar1",       "spdPar2",      "spdPar3",       "spdPar4", "(tabs)"};

// With the PIC 18F2320 chosen, the velocity switch of CV2 shows and Tab reaches it.
QStringList ConfigOrderWithVelocityOnCv2() {
    QStringList order = kConfigOrder;
    order.insert(order.indexOf(QStringLiteral("Panel6")) + 1, QStringLiteral("Panel15"));
    return order;
}

TEST_F(KeyboardTest, TheWindowStartsOnItsTabsAndTabFollowsThePage) {
    EXPECT_EQ(FocusedName(), QStringLiteral("(tabs)")) << "where the focus is at the start";
    QStringList reached;
    int lists = 0;
    for (qsizetype i = 0; i < kConfigOrder.size(); ++i) {
        Key(Qt::Key_Tab);
        reached << FocusedName();
        // A list reached shows its whole entry selected from the first letter.
        auto* list = qobject_cast<QComboBox*>(Focused());
        if (list == nullptr) {
            list = qobject_cast<QComboBox*>(Focused()->parentWidget());
        }
        if (list != nullptr) {
            ++lists;
            EXPECT_EQ(list->lineEdit()->selectedText(), list->currentText())
                << reached.back().toStdString();
            EXPECT_EQ(list->lineEdit()->cursorPosition(), 0) << reached.back().toStdString();
        }
    }
    EXPECT_EQ(reached, kConfigOrder);
    EXPECT_EQ(lists, 9);
    for (QComboBox* list : Form().findChildren<QComboBox*>()) {
        EXPECT_EQ(list->lineEdit()->cursorPosition(), 0)
            << list->objectName().toStdString() << ": left as it was shown";
    }

    QStringList back;
    for (qsizetype i = 0; i < kConfigOrder.size(); ++i) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(FocusedName());
    }
    QStringList expectedBack = kConfigOrder;
    expectedBack.prepend(expectedBack.takeLast());
    EXPECT_EQ(back, expectedBack) << "Shift+Tab goes the same way back";
}

// A control the firmware hides is left out, as it cannot be clicked either; it comes back into
// the order where it stands when the firmware shows it.
TEST_F(KeyboardTest, TabPassesOverAHiddenToggle) {
    Find<QRadioButton>("RadioButton1")->click(); // PIC 18F2320: velocity on CV2
    ASSERT_TRUE(Panel(15)->isVisible());
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("Panel6")));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), QStringLiteral("Panel15"));

    Find<QRadioButton>("RadioButton2")->click(); // PIC 16F876: no velocity on CV2
    ASSERT_FALSE(Panel(15)->isVisible());
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("Panel6")));
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), QStringLiteral("Panel22"));
}

TEST_F(KeyboardTest, TheMidiPageFromTopToBottom) {
    StartAtTheTabs();
    Key(Qt::Key_Right); // the tabs choose the page with the arrows
    ASSERT_EQ(Find<TPageControl>("PageControl1")->ActivePageIndex(), kMidiPage);
    QStringList reached;
    for (int i = 0; i < 10; ++i) {
        Key(Qt::Key_Tab);
        reached << FocusedName();
    }
    // Tab reaches the two firmware buttons once, as one group; the arrows move between them. The
    // monitor's button stands at the foot of the page.
    EXPECT_EQ(reached,
              (QStringList{"cmbInput", "cmbOutput", "CheckBox38", "snpotlab1", "SpeedButton5",
                           "CheckBox1", "CheckBox2", "RadioButton1", "MonitorButton", "(tabs)"}));
}

struct LabelKeys {
    const char* label;
    std::vector<Qt::Key> keys;
    int byte;
    std::vector<int> sent; // the byte's value in each message, in order
};

void PrintTo(const LabelKeys& keys, std::ostream* out) {
    *out << keys.label;
}

class LabelKeysTest : public KeyboardTest, public ::testing::WithParamInterface<LabelKeys> {};

// Each key is one step sent as a step of a drag is sent; a key that cannot move the value sends
// nothing. The window starts as the layout has it.
TEST_P(LabelKeysTest, EachStepIsWrittenAndSentAsAMouseStep) {
    const LabelKeys keys = GetParam();
    RealTime(true);
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QString::fromLatin1(keys.label)));
    for (const Qt::Key key : keys.keys) {
        Key(key);
    }
    std::vector<Bytes> expected;
    for (const int value : keys.sent) {
        expected.push_back(Parameter(0, 35 + keys.byte, value));
    }
    EXPECT_EQ(WireOf(out_), expected);
    if (!keys.sent.empty()) {
        EXPECT_EQ(StoredByte(keys.byte), keys.sent.back());
    }
    EXPECT_TRUE(Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    ValueLabels, LabelKeysTest,
    ::testing::Values(
        LabelKeys{"snpotlab3",
                  {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Up},
                  kClockDivider,
                  {25, 50, 255}},
        LabelKeys{"snpotlab3", {Qt::Key_Home, Qt::Key_Down, Qt::Key_PageDown}, kClockDivider, {0}},
        LabelKeys{
            "snpotlab11", {Qt::Key_Down, Qt::Key_Home, Qt::Key_PageUp}, kTriggerDuration, {26}},
        LabelKeys{"snpotlab12", {Qt::Key_PageDown, Qt::Key_Down}, kTriggerThreshold, {0}},
        LabelKeys{"snpotlab6", {Qt::Key_Up, Qt::Key_Up, Qt::Key_End}, kNoteRef, {13, 14, 127}},
        // Play mode: the Cc switches of a first start are on, so the mode code comes with 0x0F;
        // the PIC 16F876 of a first start ends at Multi4.
        LabelKeys{
            "snpotlab2", {Qt::Key_Up, Qt::Key_End, Qt::Key_Down}, kModeByte, {0x4F, 0x6F, 0x4F}}));

TEST_F(KeyboardTest, ModeAndNoteKeysShowTheirNames) {
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("snpotlab2")));
    Key(Qt::Key_Up);
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Multi2"));
    ASSERT_TRUE(TabTo(QStringLiteral("snpotlab6")));
    Key(Qt::Key_Up);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C#-1"));
}

TEST_F(KeyboardTest, ChannelKeysWriteByteZeroAndLaterMessagesUseIt) {
    RealTime(true);
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("snpotlab4")));
    Key(Qt::Key_End);
    EXPECT_EQ(StoredByte(kChannel), 15);
    EXPECT_TRUE(WireOf(out_).empty()) << "the channel itself is not sent";
    ASSERT_TRUE(TabTo(QStringLiteral("snpotlab12")));
    Key(Qt::Key_Up);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(15, 35 + kTriggerThreshold, 13)}));
}

// The divider's keys keep the clock preset list in step, as a drag does.
TEST_F(KeyboardTest, DividerKeysSelectTheMatchingClockPreset) {
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("snpotlab3")));
    Key(Qt::Key_Up);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 6) << " Div by N ";
    Key(Qt::Key_Down);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 2) << "  4 Bpm ";
}

// Space on every toggle is the click: the same colour, byte and message (the table of the
// window's own click test, with Space instead of the mouse).
TEST_F(KeyboardTest, SpaceOnEveryToggleIsTheClick) {
    RealTime(true);
    Find<QRadioButton>("RadioButton1")->click(); // every switch shows
    StartAtTheTabs();
    for (const QString& name : ConfigOrderWithVelocityOnCv2()) {
        if (!name.startsWith(QStringLiteral("Panel"))) {
            continue;
        }
        const int number = name.mid(5).toInt();
        ASSERT_TRUE(TabTo(name));
        controls::TTogglePanel* panel = Panel(number);
        const bool wasOn = panel->IsOn();
        service_.ClearWire(out_);
        Key(Qt::Key_Space);
        EXPECT_NE(panel->IsOn(), wasOn) << name.toStdString();
        const int byte =
            number >= 28 ? kModeByte
            : (number == 2 || number == 13 || number == 14 || number == 16 || number == 19)
                ? kTriggerByte
            : (number >= 20 && number <= 23) ? kRangeByte
                                             : kModulationByte;
        EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + byte, StoredByte(byte))}))
            << name.toStdString();
        EXPECT_EQ(StoredByte(byte), Form().ComposedByte(static_cast<ByteIndex>(byte)))
            << name.toStdString();
    }
    // Every switch went from its first-start look to the other: Cc off, all the others on.
    EXPECT_EQ(StoredByte(kModeByte), 0x00);
    EXPECT_EQ(StoredByte(kTriggerByte), 0x1F);
    EXPECT_EQ(StoredByte(kModulationByte), 0xEE);
    EXPECT_EQ(StoredByte(kRangeByte), 0x0F);
}

// A Cc switch turned off from the keyboard disables its lists, and Tab then passes over them.
TEST_F(KeyboardTest, ListsACcSwitchDisablesAreLeftOut) {
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("Panel29")));
    Key(Qt::Key_Space);
    ASSERT_FALSE(List("ComboBox3")->isEnabled());
    Key(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(), QStringLiteral("Panel24"));
}

// A list takes the arrows as the toolkit's lists do: each entry reached is a choice, written and
// sent as a pick with the mouse.
TEST_F(KeyboardTest, ListArrowsChooseAndSend) {
    RealTime(true);
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("ComboBox7")));
    Keys(Qt::Key_Down, 2);
    EXPECT_EQ(WireOf(out_),
              (std::vector<Bytes>{Parameter(0, 35 + kCcGate1, 0), Parameter(0, 35 + kCcGate1, 1)}));
    EXPECT_EQ(StoredByte(kCcGate1), 1);
}

TEST_F(KeyboardTest, ReturnAndSpacePressThePresetButtons) {
    store_->SetByte(1, kClockDivider, 48);
    store_->SetByte(2, kClockDivider, 96);
    RealTime(true);
    StartAtTheTabs();
    ASSERT_TRUE(TabTo(QStringLiteral("spdPar2")));
    Key(Qt::Key_Return);
    // The progress window of the recall has come and gone; the keyboard is back on the button.
    ASSERT_TRUE(KeyboardBack());
    EXPECT_EQ(FocusedName(), QStringLiteral("spdPar2"));
    EXPECT_EQ(Form().CurrentPreset(), 1);
    EXPECT_EQ(Label("snpotlab3")->State(), 48);
    EXPECT_EQ(WireOf(out_).size(), 17U) << "a recall with real-time sending on";
    ASSERT_TRUE(TabTo(QStringLiteral("spdPar3")));
    Key(Qt::Key_Space);
    ASSERT_TRUE(KeyboardBack());
    EXPECT_EQ(Form().CurrentPreset(), 2);
    EXPECT_EQ(Label("snpotlab3")->State(), 96);
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_Up);
    EXPECT_EQ(Form().CurrentPreset(), 2) << "other keys press nothing";
}

// The keyboard alone: every byte of a preset set, then the preset sent.
TEST_F(KeyboardTest, AKeyboardAloneSetsEveryByteAndSendsThePreset) {
    EXPECT_EQ(FocusedName(), QStringLiteral("(tabs)"));
    const auto next = [](const char* name) {
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusedName(), QString::fromLatin1(name));
    };
    // First the firmware that takes every setting (PIC 18F2320) on the MIDI page, then back to
    // the Config page.
    Key(Qt::Key_Right);
    ASSERT_TRUE(TabTo(QStringLiteral("RadioButton1")));
    Key(Qt::Key_Space);
    ASSERT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
    ASSERT_TRUE(TabTo(QStringLiteral("(tabs)")));
    Key(Qt::Key_Left);
    ASSERT_EQ(Find<TPageControl>("PageControl1")->ActivePageIndex(), kConfigPage);
    next("snpotlab2");
    Keys(Qt::Key_Up, 3); // Poly2
    next("snpotlab4");
    Keys(Qt::Key_Up, 2); // channel 3
    next("snpotlab6");
    Key(Qt::Key_PageUp); // 12 + 12
    next("snpotlab3");
    Key(Qt::Key_End);
    next("ComboBox1");
    next("snpotlab11");
    Keys(Qt::Key_Up, 4);
    next("snpotlab12");
    Key(Qt::Key_PageUp);
    next("Panel2");
    Key(Qt::Key_Space);
    // CV0: Cc stays on, controller 1, 5 V on.
    next("Panel28");
    next("ComboBox2");
    Keys(Qt::Key_Down, 2);
    next("Panel20");
    Key(Qt::Key_Space);
    // CV1: Cc off, pitch bend on.
    next("Panel29");
    Key(Qt::Key_Space);
    next("Panel24"); // its list is disabled now and left out
    Key(Qt::Key_Space);
    next("Panel25");
    next("Panel21");
    // CV2: velocity on, controller 10.
    next("Panel30");
    next("ComboBox4");
    Keys(Qt::Key_Down, 11);
    next("Panel6");
    next("Panel15");
    Key(Qt::Key_Space);
    next("Panel22");
    // CV3: everything left as it was, the list on controller 7.
    next("Panel31");
    next("ComboBox5");
    Keys(Qt::Key_Down, 8);
    next("Panel26");
    next("Panel27");
    next("Panel23");
    // Gates: GATE0 controller 64 and Trig, GATE1 left out (its Cc is off), GATE2 none, GATE3 Trig.
    next("ComboBox6");
    Keys(Qt::Key_Down, 65);
    next("Panel13");
    Key(Qt::Key_Space);
    next("Panel14");
    next("ComboBox8");
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    next("Panel16");
    next("ComboBox9");
    next("Panel19");
    Key(Qt::Key_Space);
    // The tool bar: "Send Parameters to MIDI".
    next("SpeedButton8");
    next("SpeedButton17");
    next("SpeedButton1");
    service_.ClearWire(out_); // real-time sending is off: nothing went out before
    Key(Qt::Key_Return);

    const Bytes preset = {2,   24, 1,   255, 10,   7,    64,   255, 255,
                          255, 37, 255, 5,   0x8D, 0x19, 0x24, 0x01};
    std::vector<Bytes> expected;
    for (int i = 0; i < kPresetSize; ++i) {
        expected.push_back(Parameter(2, 35 + i, preset[static_cast<std::size_t>(i)]));
        EXPECT_EQ(StoredByte(i), preset[static_cast<std::size_t>(i)]) << "byte " << i;
    }
    EXPECT_EQ(WireOf(out_), expected);
    EXPECT_TRUE(Shown().empty());
}

// The channel dialog opens on "Ok" as it always has; Tab goes along its rows, the arrows set the
// channels and Return closes it with them.
TEST_F(KeyboardTest, TheChannelDialogByKeyboard) {
    RealTime(true);
    WhenChannelDialogShows([](TForm10& dialog) {
        if (!QTest::qWaitFor(
                [&dialog] { return Focused() != nullptr && Focused()->window() == &dialog; })) {
            ADD_FAILURE() << "the dialog never had the keys";
            dialog.reject();
            return;
        }
        EXPECT_EQ(FocusedName(), QStringLiteral("BitBtn1"));
        QStringList reached;
        for (int i = 0; i < 4; ++i) {
            Key(Qt::Key_Tab);
            reached << FocusedName();
        }
        EXPECT_EQ(reached, (QStringList{"potoldcan", "potnewcan", "BitBtn2", "BitBtn1"}));
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        ASSERT_EQ(FocusedName(), QStringLiteral("potnewcan"));
        Keys(Qt::Key_Up, 4);
        Key(Qt::Key_Return);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Return did not close the dialog";
            dialog.reject();
        }
    });
    StartAtTheTabs();
    Button("SpeedButton12")->click();
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{{0xF0, 0x70, 0x7D, 0x00, 0x24, 0x00, 0x04, 0xF7}}));
    EXPECT_EQ(MasterLabel(), 5);
    ASSERT_TRUE(KeyboardBack());
    EXPECT_EQ(FocusedName(), QStringLiteral("(tabs)")) << "the keys back where they were";
}

} // namespace
} // namespace zelton::editor::test
