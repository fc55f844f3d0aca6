// The MIDI input of the main window, over the virtual service: a controller list or the lowest
// note learnt from what the player's instrument sends, exactly as the user's own choice would set
// it; the ways of giving up waiting, which leave everything as it was; the input's activity light;
// and the mouse wheel on the value labels.

#include "WindowEditingFixture.h"
#include "controls/ActivityLight.h"
#include "controls/LearnPrompt.h"
#include "preset/PresetBytes.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWheelEvent>

namespace zelton::editor::test {
namespace {

using namespace std::chrono_literals;

constexpr int kKeyboard = 0; // the one input device of the fixture

const QString kLearnEntry = QStringLiteral("Learn from MIDI In");
const QString kWaitingForController = QStringLiteral("Move a controller...");
const QString kWaitingForNote = QStringLiteral("Play a note...");

class WindowLearningTest : public WindowEditingTest {
protected:
    // Chooses "Learn from MIDI In" in the menu of `owner`, with a click on the entry.
    void ChooseLearn(QWidget* owner) {
        QMenu* menu = OpenMenu(owner);
        ASSERT_NE(menu, nullptr);
        QAction* entry = menu->actions().value(0);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->text(), kLearnEntry);
        ASSERT_TRUE(entry->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
    QLineEdit* Field(const char* list) { return List(list)->lineEdit(); }
    QLabel* NoteCaption() {
        for (auto* label : Form().findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("NoteRef")) {
                return label;
            }
        }
        ADD_FAILURE() << "no caption NoteRef";
        return nullptr;
    }
    controls::TLearnPrompt* Prompt(const char* control) {
        return Find<controls::TLearnPrompt>((std::string("LearnPrompt") + control).c_str());
    }
    // The message from the keyboard, once the window has read it.
    void Play(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        service_.InjectShort(kKeyboard, status, data1, data2);
        ASSERT_TRUE(service_.WaitIdle());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QApplication::processEvents();
            return Form()
                .findChild<controls::TActivityLight*>(QStringLiteral("InputLight"))
                ->IsLit();
        }));
        QApplication::processEvents();
    }
    void WaitDark() {
        auto* light = Find<controls::TActivityLight>("InputLight");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !light->IsLit(); }));
    }
};

// CC 74 on channel 3 picks "Sound Brightness " for CV0: byte 2 is 74, parameter 37 goes out.
TEST_F(WindowLearningTest, AnArmedListTakesTheNextControlChangeAsTheUsersPick) {
    RealTime(true);
    QComboBox* list = List("ComboBox2");
    const QString before = list->currentText();
    ChooseLearn(Field("ComboBox2"));
    controls::TLearnPrompt* prompt = Prompt("ComboBox2");
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), kWaitingForController);
    EXPECT_TRUE(prompt->font().italic());
    EXPECT_EQ(list->currentText(), before) << "the list itself waits unchanged";

    Play(0x92, 60, 100); // a note teaches a list nothing
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(WireOf(out_).empty());
    WaitDark();
    Play(0xB2, 74, 10);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(list->currentIndex(), 75);
    EXPECT_EQ(list->currentText(), QStringLiteral("Sound Brightness "));
    EXPECT_EQ(StoredByte(kCcCv0), 74);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 37, 74)}));

    WaitDark();
    Play(0xB2, 75, 10); // learnt once only
    EXPECT_EQ(StoredByte(kCcCv0), 74);
    EXPECT_EQ(WireOf(out_).size(), 1U);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WindowLearningTest, EveryListLearnsIntoItsOwnByteAndWithoutRealTimeSendsNothing) {
    const char* lists[] = {"ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5",
                           "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(lists[i]);
        // The arrow beside the field has the same menu as the field.
        ChooseLearn(i % 2 == 0 ? static_cast<QWidget*>(List(lists[i])) : Field(lists[i]));
        Play(static_cast<std::uint8_t>(0xB0 + i), static_cast<std::uint8_t>(20 + i), 0);
        EXPECT_EQ(StoredByte(kCcCv0 + i), 20 + i);
        EXPECT_EQ(List(lists[i])->currentIndex(), 21 + i);
        WaitDark();
    }
    EXPECT_TRUE(WireOf(out_).empty());
}

enum class Disarm { Escape, ClickElsewhere, ChooseAgain, ArmAnother };

class DisarmTest : public WindowLearningTest, public ::testing::WithParamInterface<Disarm> {};

TEST_P(DisarmTest, LeavesBytesListAndWireAsTheyWere) {
    RealTime(true);
    Choose("ComboBox6", 8); // controller 7
    service_.ClearWire(out_);
    const auto before = store_->Preset(0);
    ChooseLearn(Field("ComboBox6"));
    ASSERT_TRUE(Prompt("ComboBox6")->isVisible());
    switch (GetParam()) {
    case Disarm::Escape:
        QTest::keyClick(Field("ComboBox6"), Qt::Key_Escape);
        break;
    case Disarm::ClickElsewhere:
        QTest::mouseClick(Find<QWidget>("Panel3"), Qt::LeftButton, {}, QPoint(300, 10));
        break;
    case Disarm::ChooseAgain: {
        QMenu* menu = OpenMenu(Field("ComboBox6"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().value(0)->isChecked()) << "the entry shows it waits";
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().value(0)).center());
        break;
    }
    case Disarm::ArmAnother:
        ChooseLearn(NoteCaption());
        ASSERT_TRUE(Prompt("NoteRef")->isVisible());
        QTest::keyClick(&Form(), Qt::Key_Escape);
        EXPECT_FALSE(Prompt("NoteRef")->isVisible());
        break;
    }
    EXPECT_FALSE(Prompt("ComboBox6")->isVisible());
    Play(0xB0, 74, 1);
    Play(0x90, 30, 1);
    EXPECT_EQ(store_->Preset(0), before);
    EXPECT_EQ(List("ComboBox6")->currentIndex(), 8);
    EXPECT_EQ(List("ComboBox6")->currentText(), List("ComboBox6")->itemText(8));
    EXPECT_TRUE(WireOf(out_).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, DisarmTest,
                         ::testing::Values(Disarm::Escape, Disarm::ClickElsewhere,
                                           Disarm::ChooseAgain, Disarm::ArmAnother));

TEST_F(WindowLearningTest, TheNoteRefCaptionLearnsTheNextNoteOnAsADragToIt) {
    RealTime(true);
    QMenu* menu = OpenMenu(NoteCaption());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 1);
    menu->close();
    ChooseLearn(NoteCaption());
    ASSERT_TRUE(Prompt("NoteRef")->isVisible());
    EXPECT_EQ(Prompt("NoteRef")->text(), kWaitingForNote);
    Play(0x93, 40, 0); // velocity 0: a Note Off
    Play(0x83, 40, 64);
    Play(0xB3, 40, 64);
    EXPECT_TRUE(WireOf(out_).empty());
    WaitDark();
    Play(0x95, 36, 90);
    EXPECT_FALSE(Prompt("NoteRef")->isVisible());
    EXPECT_EQ(Label("snpotlab6")->State(), 36);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C 1"));
    EXPECT_EQ(StoredByte(kNoteRef), 36);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 36, 36)}));
}

// What is learnt is one step of the edit history, named after what it set: Ctrl+Z takes it
// back and sends the value it replaced, as the user's own pick or drag would.
TEST_F(WindowLearningTest, ALearntValueIsOneStepOfTheHistory) {
    RealTime(true);
    ChooseLearn(Field("ComboBox3"));
    Play(0xB0, 7, 100);
    WaitDark();
    ChooseLearn(NoteCaption());
    Play(0x90, 48, 100);
    ASSERT_EQ(StoredByte(kCcCv1), 7);
    ASSERT_EQ(StoredByte(kNoteRef), 48);
    service_.ClearWire(out_);
    QApplication::setActiveWindow(&Form());

    QMenu* menu = OpenMenu(Button("spdPar1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Undo Lowest note\tCtrl+Z"));
    menu->close();

    QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StoredByte(kNoteRef), 12);
    QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StoredByte(kCcCv1), 255);
    EXPECT_EQ(List("ComboBox3")->currentIndex(), 0);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 36, 12), Parameter(0, 38, 255)}));
}

TEST_F(WindowLearningTest, TheValueLabelKeepsItsOwnClicks) {
    Label("snpotlab6")->SetState(60);
    QTest::mouseClick(Label("snpotlab6"), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(Label("snpotlab6")->State(), 61);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowLearningTest, TheListMenuKeepsTheEditingEntriesAfterTheLearnEntry) {
    QMenu* menu = OpenMenu(Field("ComboBox4"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> entries = menu->actions();
    ASSERT_GT(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), kLearnEntry);
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isSeparator());
    menu->close();
}

TEST_F(WindowLearningTest, TheLightFlashesOnInputAndTheBufferIsReadEmpty) {
    auto* light = Find<controls::TActivityLight>("InputLight");
    EXPECT_FALSE(light->IsLit());
    // Beside "In", between the caption and the input list, touching neither.
    QLabel* caption = nullptr;
    for (auto* label : light->parentWidget()->findChildren<QLabel*>()) {
        caption = label->text() == QStringLiteral("In") ? label : caption;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(light->geometry().intersects(caption->geometry()));
    EXPECT_FALSE(light->geometry().intersects(List("cmbInput")->geometry()));
    EXPECT_LT(caption->geometry().right(), light->x());
    EXPECT_LT(light->geometry().right(), List("cmbInput")->x());
    for (int i = 0; i < 3000; ++i) { // three buffers' worth
        service_.InjectShort(kKeyboard, 0x90, 60, 100);
    }
    ASSERT_TRUE(service_.WaitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return light->IsLit(); }));
    WaitDark();
    // Clock and active sensing are filtered by the port: they never light it.
    for (int i = 0; i < 100; ++i) {
        service_.InjectShort(kKeyboard, 0xF8);
        service_.InjectShort(kKeyboard, 0xFE);
    }
    ASSERT_TRUE(service_.WaitIdle());
    QTest::qWait(20);
    EXPECT_FALSE(light->IsLit());
}

// --- the wheel ---

void Wheel(QWidget* label, int angle, Qt::KeyboardModifiers keys = {}) {
    const QPointF at(5, 5);
    QWheelEvent event(at, label->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(label, &event);
}

TEST_F(WindowLearningTest, AWheelNotchEditsAsOneStepOfADrag) {
    RealTime(true);
    Wheel(Label("snpotlab3"), 120); // the divider, 24
    EXPECT_EQ(StoredByte(kClockDivider), 25);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 6); // " Div by N "
    Wheel(Label("snpotlab3"), -120);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 2); // "  4 Bpm "
    Wheel(Label("snpotlab6"), -120);                 // the note, 12
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("B -2"));
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 46, 25), Parameter(0, 46, 24),
                                                Parameter(0, 36, 11)}));
}

TEST_F(WindowLearningTest, TheWheelWithShiftAndAtTheBounds) {
    Report("snpotlab12", 240); // the threshold, 0..255
    RealTime(true);
    Wheel(Label("snpotlab12"), 120, Qt::ShiftModifier); // + 25, stops at 255
    Wheel(Label("snpotlab12"), 120, Qt::ShiftModifier); // at Max: nothing
    Wheel(Label("snpotlab12"), 120);
    Report("snpotlab11", 1); // the duration, 1..255
    service_.ClearWire(out_);
    Wheel(Label("snpotlab11"), -120); // at Min: nothing
    Wheel(Label("snpotlab11"), -120, Qt::ShiftModifier);
    Wheel(Label("snpotlab11"), 120, Qt::ShiftModifier); // 1 + 25
    EXPECT_EQ(StoredByte(kTriggerThreshold), 255);
    EXPECT_EQ(StoredByte(kTriggerDuration), 26);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 47, 26)}));
}

// Without an input device nothing can be learnt: the entry is there, greyed.
TEST_F(EditorFixture, WithoutAnInputTheLearnEntryIsDisabled) {
    service_.AddOutputDevice("Out A");
    Start();
    QLineEdit* field = Find<QComboBox>("ComboBox2")->lineEdit();
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().value(0)->text(), kLearnEntry);
    EXPECT_FALSE(menu->actions().value(0)->isEnabled());
    menu->close();
}

} // namespace
} // namespace zelton::editor::test
