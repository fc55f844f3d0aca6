// What a screen reader finds of the main window and its dialogs, through the accessibility
// interfaces that the toolkit's bridge to AT-SPI reads: a role and a name for every control, the
// value or state each shows, the current preset, and edits made through a tool. (The running
// program read through AT-SPI itself is tested under Xvfb.)

#include "WindowEditingFixture.h"
#include "preset/PresetBytes.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

namespace zelton::editor::test {
namespace {

class AccessibilityTest : public WindowEditingTest {
protected:
    [[nodiscard]] QAccessibleInterface* Of(const char* name) const {
        auto* control = Form().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control == nullptr ? nullptr : QAccessible::queryAccessibleInterface(control);
    }
    [[nodiscard]] QString NameOf(const char* name) const {
        QAccessibleInterface* face = Of(name);
        return face == nullptr ? QString() : face->text(QAccessible::Name);
    }
};

struct Named {
    const char* control;
    QAccessible::Role role;
    const char* name;
};

// Every control of both pages, by the names a screen reader should say and the page shows.
const Named kNamed[] = {
    {"snpotlab2", QAccessible::SpinBox, "Mode"},
    {"snpotlab4", QAccessible::SpinBox, "Channel"},
    {"snpotlab6", QAccessible::SpinBox, "NoteRef"},
    {"snpotlab3", QAccessible::SpinBox, "Divide by"},
    {"snpotlab11", QAccessible::SpinBox, "Duration"},
    {"snpotlab12", QAccessible::SpinBox, "Thresh."},
    {"snpotlab1", QAccessible::SpinBox, "Input"},
    {"ComboBox1", QAccessible::ComboBox, "BPM Presets"},
    {"ComboBox2", QAccessible::ComboBox, "CV0 controller"},
    {"ComboBox3", QAccessible::ComboBox, "CV1 controller"},
    {"ComboBox4", QAccessible::ComboBox, "CV2 controller"},
    {"ComboBox5", QAccessible::ComboBox, "CV3 controller"},
    {"ComboBox6", QAccessible::ComboBox, "GATE0 controller"},
    {"ComboBox7", QAccessible::ComboBox, "GATE1 controller"},
    {"ComboBox8", QAccessible::ComboBox, "GATE2 controller"},
    {"ComboBox9", QAccessible::ComboBox, "GATE3 controller"},
    {"cmbInput", QAccessible::ComboBox, "MIDI In"},
    {"cmbOutput", QAccessible::ComboBox, "MIDI Out"},
    {"Panel2", QAccessible::CheckBox, "Gate 5"},
    {"Panel28", QAccessible::CheckBox, "Cc CV0"},
    {"Panel29", QAccessible::CheckBox, "Cc CV1"},
    {"Panel30", QAccessible::CheckBox, "Cc CV2"},
    {"Panel31", QAccessible::CheckBox, "Cc CV3"},
    {"Panel24", QAccessible::CheckBox, "CV1 PB"},
    {"Panel6", QAccessible::CheckBox, "CV2 PB"},
    {"Panel26", QAccessible::CheckBox, "CV3 PB"},
    {"Panel25", QAccessible::CheckBox, "CV1 VL"},
    {"Panel15", QAccessible::CheckBox, "CV2 VL"},
    {"Panel27", QAccessible::CheckBox, "CV3 VL"},
    {"Panel20", QAccessible::CheckBox, "CV0 5V"},
    {"Panel21", QAccessible::CheckBox, "CV1 5V"},
    {"Panel22", QAccessible::CheckBox, "CV2 5V"},
    {"Panel23", QAccessible::CheckBox, "CV3 5V"},
    {"Panel13", QAccessible::CheckBox, "GATE0 Trig"},
    {"Panel14", QAccessible::CheckBox, "GATE1 Trig"},
    {"Panel16", QAccessible::CheckBox, "GATE2 Trig"},
    {"Panel19", QAccessible::CheckBox, "GATE3 Trig"},
    {"SpeedButton8", QAccessible::Button, "Load Parameters File "},
    {"SpeedButton17", QAccessible::Button, "Save Parameters File"},
    {"SpeedButton1", QAccessible::Button, "Send Parameters to MIDI"},
    {"SpeedButton10", QAccessible::Button, "Send Write to Flash"},
    {"SpeedButton12", QAccessible::Button, "Send Change MIDI Channel  "},
    {"spdPar1", QAccessible::Button, "Preset 1"},
    {"spdPar2", QAccessible::Button, "Preset 2"},
    {"spdPar3", QAccessible::Button, "Preset 3"},
    {"spdPar4", QAccessible::Button, "Preset 4"},
    {"SpeedButton5", QAccessible::Button, "Send KTZ2 setup to MIDI"},
    {"CheckBox38", QAccessible::CheckBox, "Send Parameters Real Time "},
    {"CheckBox1", QAccessible::CheckBox, "Merge Input"},
    {"CheckBox2", QAccessible::CheckBox, "Startup send"},
    {"RadioButton1", QAccessible::RadioButton, "PIC 18F2320 - 40MHz"},
    {"RadioButton2", QAccessible::RadioButton, "PIC 16F876   - 20MHz"},
};

TEST_F(AccessibilityTest, EveryControlHasItsRoleAndName) {
    for (const Named& named : kNamed) {
        QAccessibleInterface* face = Of(named.control);
        ASSERT_NE(face, nullptr) << named.control;
        EXPECT_EQ(face->role(), named.role) << named.control;
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), named.name) << named.control;
    }
}

// Whatever the keyboard reaches, a screen reader can name: no control that takes the focus is
// left without a name.
TEST_F(AccessibilityTest, NothingTheKeyboardReachesIsNameless) {
    int checked = 0;
    for (QWidget* widget : Form().findChildren<QWidget*>()) {
        // Left out: what is hidden itself (the tool bar buttons that never show), the drop-down
        // windows of the lists, and a list's field, which is part of its list.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->isHidden() ||
            widget->window() != &Form() ||
            qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr) {
            continue;
        }
        ++checked;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(face, nullptr) << widget->objectName().toStdString();
        EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    // The tabs and the controls of the table above.
    EXPECT_EQ(checked, 1 + static_cast<int>(std::size(kNamed)));
}

// Values and states follow what the window shows, a preset recalled included.
TEST_F(AccessibilityTest, ValuesStatesAndTheShownPresetFollowTheWindow) {
    store_->SetByte(1, kClockDivider, 96);
    store_->SetByte(1, kCcCv2, 7);
    store_->SetByte(1, kModeByte, 0x41); // Multi2, Cc of output 0 only
    store_->SetByte(1, kRangeByte, 0x04);
    Button("spdPar2")->click();

    QAccessibleInterface* divider = Of("snpotlab3");
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->valueInterface()->currentValue().toInt(), 96);
    QAccessibleInterface* mode = Of("snpotlab2");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->valueInterface()->currentValue().toInt(), 1);
    EXPECT_EQ(mode->textInterface()->text(0, -1), QStringLiteral("Multi2"));
    EXPECT_EQ(mode->text(QAccessible::Value), QStringLiteral("Multi2"));

    QAccessibleInterface* list = Of("ComboBox4");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("CV2 controller"));
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("Volume (coarse)"));
    EXPECT_TRUE(list->state().disabled) << "its Cc switch is off";
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(1)->role(), QAccessible::EditableText);
    EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
    EXPECT_EQ(list->child(0)->parent()->object(), list->object());

    EXPECT_TRUE(Of("Panel28")->state().checked);
    EXPECT_FALSE(Of("Panel29")->state().checked);
    EXPECT_TRUE(Of("Panel22")->state().checked);
    EXPECT_FALSE(Of("Panel23")->state().checked);

    for (const auto& [button, shown] : {std::pair{"spdPar1", false}, std::pair{"spdPar2", true},
                                        std::pair{"spdPar3", false}, std::pair{"spdPar4", false}}) {
        QAccessibleInterface* face = Of(button);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->state().selectable) << button;
        EXPECT_EQ(face->state().selected, shown) << button;
    }
    EXPECT_FALSE(Of("SpeedButton1")->state().selectable);
}

// A value set through a tool is an edit of the user's, written and sent as a drag step is; the
// toggle and press actions are clicks.
TEST_F(AccessibilityTest, EditsThroughAToolAreTheUsersEdits) {
    RealTime(true);
    Of("snpotlab3")->valueInterface()->setCurrentValue(48);
    Of("Panel20")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredByte(kClockDivider), 48);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 1) << "  2 Bpm ";
    EXPECT_EQ(StoredByte(kRangeByte), 0x01);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + kClockDivider, 48),
                                                Parameter(0, 35 + kRangeByte, 0x01)}));

    store_->SetByte(3, kClockDivider, 12);
    Of("spdPar4")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(Form().CurrentPreset(), 3);
    EXPECT_EQ(Label("snpotlab3")->State(), 12);
}

TEST_F(AccessibilityTest, TheDialogsAreNamedToo) {
    QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(&progress_->Gauge());
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
    EXPECT_EQ(gauge->text(QAccessible::Name), QStringLiteral("Send To MIDI "));
    for (const auto& [label, name] : {std::pair{&channel_->OldChannel(), "Actual"},
                                      std::pair{&channel_->NewChannel(), "New"}}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::SpinBox);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), name);
    }
}

} // namespace
} // namespace zelton::editor::test
