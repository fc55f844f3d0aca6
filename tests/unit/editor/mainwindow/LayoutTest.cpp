// What the user sees of the three windows before any preset is shown: names, texts, sizes,
// colours, initial values, tooltips and the resizing rule.

#include "EditorFixture.h"
#include "controls/TCGauge.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/widgets/EditorFont.h"
#include "editor/widgets/PageControl.h"
#include "editor/widgets/SpeedButton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <map>
#include <optional>
#include <set>

namespace zelton::editor::test {
namespace {

using controls::Tsnpotlab;
using controls::TTogglePanel;

// Each test starts from a started editor with two devices added of each kind the fixture knows, so
// every window and control checked here exists and holds its start values before the test body
// runs.
class LayoutTest : public EditorFixture {
protected:
    // The devices are added before Start, so the start-up send counted in the hidden-button test
    // goes to a device that already exists.
    void SetUp() override {
        AddTwoDevicesEach();
        Start();
    }
};

// The page control fills the whole 477 x 278 form, and each page is 469 x 250, 8 narrower and 28
// shorter than the control. The toolbar Panel8 (27 high) and the content Panel3 (223 high) split a
// page's height exactly: 27 + 223 = 250.
TEST_F(LayoutTest, MainWindowCaptionSizeAndTabs) {
    EXPECT_EQ(Form().windowTitle(), QStringLiteral("ZLETON-v3.04"));
    EXPECT_EQ(Form().size(), QSize(477, 278));
    auto* pages = Find<TPageControl>("PageControl1");
    EXPECT_EQ(pages->geometry(), QRect(0, 0, 477, 278));
    ASSERT_EQ(pages->Tabs()->count(), 3);
    EXPECT_EQ(pages->Tabs()->tabText(0), QStringLiteral("Config"));
    EXPECT_EQ(pages->Tabs()->tabText(1), QStringLiteral("MIDI"));
    EXPECT_EQ(pages->Tabs()->tabText(2), QStringLiteral("About..."));
    // The pages' object names are not in tab order: the first tab, Config, holds TabSheet2, and
    // the last, About..., holds TabSheet1.
    EXPECT_EQ(pages->Page(0)->objectName(), QStringLiteral("TabSheet2"));
    EXPECT_EQ(pages->Page(1)->objectName(), QStringLiteral("TabSheet3"));
    EXPECT_EQ(pages->Page(2)->objectName(), QStringLiteral("TabSheet1"));
    EXPECT_EQ(pages->ActivePageIndex(), kConfigPage);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pages->Page(i)->size(), QSize(469, 250)) << i;
    }
    EXPECT_EQ(Find<QFrame>("Panel8")->geometry(), QRect(0, 0, 469, 27));
    EXPECT_EQ(Find<QFrame>("Panel3")->geometry(), QRect(0, 27, 469, 223));
    EXPECT_EQ(Find<QFrame>("Panel8")->palette().color(QPalette::Window), QColor(192, 192, 192));
}

// Only the page control and the two full-width panels follow the form's size. The controls inside
// keep their places, so the groups and buttons are compared with their geometries read before the
// resize.
TEST_F(LayoutTest, ResizingMovesOnlyThePagesToolbarAndContentPanels) {
    const QRect master = Find<QGroupBox>("GroupBox19")->geometry();
    const QRect spd = Find<TSpeedButton>("spdPar4")->geometry();
    Form().resize(600, 400);
    // Lets the resize and the layout changes it causes be delivered before any size is read.
    QApplication::processEvents();
    EXPECT_EQ(Find<TPageControl>("PageControl1")->size(), QSize(600, 400));
    // 600 - 8 = 592 wide, as at the start size (477 - 8 = 469), and Panel3's height is 400 - 28 -
    // 27 = 345.
    EXPECT_EQ(Find<QFrame>("Panel8")->size(), QSize(592, 27));
    EXPECT_EQ(Find<QFrame>("Panel3")->size(), QSize(592, 345));
    EXPECT_EQ(Find<QGroupBox>("GroupBox19")->geometry(), master);
    EXPECT_EQ(Find<TSpeedButton>("spdPar4")->geometry(), spd);
}

// The table covers group boxes on both the Config and MIDI pages. Each geometry is in its parent's
// coordinates, which is why GroupBox4 and GroupBox19 can both start near (5, 1) and (4, 4).
TEST_F(LayoutTest, GroupBoxesHaveTheirCaptionsAndPlaces) {
    struct Case {
        const char* name;
        const char* caption;
        QRect geometry;
    };
    const Case cases[] = {
        {"GroupBox19", "Master", {4, 4, 109, 85}},
        {"GroupBox18", "MIDI Clock ", {116, 4, 109, 85}},
        {"GroupBox6", "Triggers", {228, 5, 105, 84}},
        {"GroupBox13", "", {336, 4, 129, 85}},
        {"GroupBox7", "DAC", {4, 92, 257, 125}},
        {"GroupBox5", "Gate", {264, 92, 201, 125}},
        {"GroupBox4", "Devices", {5, 1, 328, 112}},
        {"GroupBox2", "KTZ2 Control", {336, 1, 129, 112}},
        {"GroupBox3", "Firmware v3.x", {6, 116, 185, 129}},
    };
    for (const Case& c : cases) {
        const auto* box = Find<QGroupBox>(c.name);
        ASSERT_NE(box, nullptr);
        // GroupBox13's empty caption becomes an empty QString, so the box must have no title at
        // all.
        EXPECT_EQ(box->title(), QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(box->geometry(), c.geometry) << c.name;
    }
}

// Every toolbar button is 25 x 25 at y = 1 and stands 25 pixels after its neighbour within a
// group. For example, spdPar1 spans x 232..256 and spdPar2 starts at 257.
TEST_F(LayoutTest, ToolbarButtonsStandAtTheirPlaces) {
    struct Case {
        const char* name;
        int x;
    };
    for (const Case& c :
         {Case{"SpeedButton8", 1}, Case{"SpeedButton17", 26}, Case{"SpeedButton1", 101},
          Case{"SpeedButton10", 126}, Case{"SpeedButton12", 151}, Case{"spdPar1", 232},
          Case{"spdPar2", 257}, Case{"spdPar3", 282}, Case{"spdPar4", 307}}) {
        const auto* button = Find<TSpeedButton>(c.name);
        EXPECT_EQ(button->geometry(), QRect(c.x, 1, 25, 25)) << c.name;
        EXPECT_TRUE(button->isVisible()) << c.name;
        EXPECT_TRUE(button->autoRaise()) << c.name;
    }
    // SpeedButton5 is not among the placed buttons above, but it must still carry a picture.
    for (const char* name : {"SpeedButton8", "SpeedButton17", "SpeedButton1", "SpeedButton10",
                             "SpeedButton12", "SpeedButton5"}) {
        EXPECT_FALSE(Find<TSpeedButton>(name)->icon().isNull()) << name;
    }
    // Only the first preset button is marked as active: yellow text on an opaque face. The other
    // three are transparent and have some other text colour. All four are bold and show their own
    // number.
    for (int i = 1; i <= 4; ++i) {
        // The temporary std::string lives until the end of the full expression, so c_str() stays
        // valid for the Find call.
        const auto* button = Find<TSpeedButton>(("spdPar" + std::to_string(i)).c_str());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::number(i));
        EXPECT_TRUE(button->font().bold());
        const bool active = i == 1;
        EXPECT_EQ(button->FontColor() == QColor(255, 255, 0), active) << i;
        EXPECT_EQ(button->Transparent(), !active) << i;
    }
}

// The two hidden buttons stay hidden even when the test shows them by hand and then hides and
// re-shows the form. Clicking them must open no window and send nothing beyond the start-up send.
TEST_F(LayoutTest, HiddenToolbarButtonsNeverShowNorAct) {
    for (const char* name : {"SpeedButton19", "SpeedButton2"}) {
        auto* button = Find<TSpeedButton>(name);
        EXPECT_FALSE(button->isVisible()) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
        button->show();
        button->setVisible(true);
        Form().hide();
        Form().show();
        EXPECT_FALSE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Find<TSpeedButton>("SpeedButton19")->font().bold());
    // Waits for queued sends to finish before counting, so a send started late by a click would
    // still be seen.
    EXPECT_TRUE(service_.WaitIdle());
    EXPECT_EQ(service_.WireMessages(0).size(), 2U) << "only the start-up send";
}

// Each case lists only the fields that differ from the defaults declared in the struct; designated
// initializers leave the rest at those defaults.
TEST_F(LayoutTest, ValueLabelsStartWithTheLayoutValues) {
    // Unless stated the frame is 27 x 16, the label 25 x 13, black on black with aqua text. A
    // first start shows preset 0, the start preset, as a recall does: the play mode in the Mono
    // look, the note by its name, and the limits of the PIC 16F876, the firmware chosen.
    struct Case {
        const char* name;
        const char* frame;
        QSize frameSize = {27, 16};
        QSize labelSize = {25, 13};
        bool windowTextFrame = false; // the frame in the window-text colour instead of black
        std::optional<QColor> frameColour = std::nullopt; // the frame in this colour instead
        QColor background = QColor(0, 0, 0);
        QColor text = QColor(0, 255, 255);
        const char* caption;
        // min and max bound the label's value, and state is its start value, which lies between
        // them in every case.
        int state, min, max, cursorRange;
        const char* hint;
    };
    const Case cases[] = {
        {.name = "snpotlab2",
         .frame = "Panel7",
         .frameSize = {38, 16},
         .labelSize = {36, 14},
         .frameColour = QColor(0, 128, 128),
         .background = QColor(0, 128, 128),
         .text = QColor(0, 255, 0),
         .caption = "Mono",
         .state = 0,
         .min = 0,
         .max = 2,
         .cursorRange = 25,
         .hint = "Play  Mode"},
        {.name = "snpotlab4",
         .frame = "Panel11",
         .caption = "1",
         .state = 1,
         .min = 1,
         .max = 16,
         .cursorRange = 32,
         .hint = "MIDI Channel"},
        {.name = "snpotlab6",
         .frame = "Panel12",
         .frameSize = {37, 16},
         .labelSize = {32, 13},
         .windowTextFrame = true,
         .caption = "C -1",
         .state = 12,
         .min = 0,
         .max = 127,
         .cursorRange = 150,
         .hint = "Lowest MIDI Note"},
        {.name = "snpotlab3",
         .frame = "Panel10",
         .caption = "24",
         .state = 24,
         .min = 0,
         .max = 255,
         .cursorRange = 96,
         .hint = "MIDI Clock Divider"},
        {.name = "snpotlab11",
         .frame = "Panel9",
         .caption = "1",
         .state = 1,
         .min = 1,
         .max = 255,
         .cursorRange = 96,
         .hint = "Trigger Pulse Time"},
        {.name = "snpotlab12",
         .frame = "Panel18",
         .windowTextFrame = true,
         .caption = "12",
         .state = 12,
         .min = 0,
         .max = 255,
         .cursorRange = 96,
         .hint = "Value to reach to fire the Trigger"},
        {.name = "snpotlab1",
         .frame = "Panel5",
         .caption = "2",
         .state = 2,
         .min = 0,
         .max = 7,
         .cursorRange = 80,
         .hint = "MIDI Input Selector"},
    };
    // Read once from the form, so frames marked windowTextFrame are compared with the colour the
    // form actually uses, not a fixed one.
    const QColor windowText = Form().palette().color(QPalette::WindowText);
    for (const Case& c : cases) {
        const auto* label = Find<Tsnpotlab>(c.name);
        ASSERT_NE(label, nullptr);
        // Each value label sits alone in a QFrame one pixel larger on each side, which is why the
        // label is placed at (1, 1).
        const auto* frame = qobject_cast<const QFrame*>(label->parentWidget());
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(c.frame)) << c.name;
        EXPECT_EQ(frame->size(), c.frameSize) << c.name;
        // An explicit frameColour wins; otherwise the window-text colour or black is used. For
        // example, Panel7 is teal (0, 128, 128), Panel12 and Panel18 use window text, and Panel11
        // is black.
        EXPECT_EQ(frame->palette().color(QPalette::Window),
                  c.frameColour.value_or(c.windowTextFrame ? windowText : QColor(0, 0, 0)))
            << c.name;
        EXPECT_EQ(label->geometry(), QRect(QPoint(1, 1), c.labelSize)) << c.name;
        EXPECT_EQ(label->Color(), c.background) << c.name;
        EXPECT_EQ(label->TextColor(), c.text) << c.name;
        EXPECT_EQ(label->Caption(), QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(label->State(), c.state) << c.name;
        EXPECT_EQ(label->Min(), c.min) << c.name;
        EXPECT_EQ(label->Max(), c.max) << c.name;
        EXPECT_EQ(label->CursorRange(), c.cursorRange) << c.name;
        EXPECT_TRUE(label->AlwayDetect()) << c.name;
        EXPECT_FALSE(label->AutoSize()) << c.name;
        EXPECT_EQ(label->Mouvement(), controls::posVertical) << c.name;
        // Only the horizontal bits are compared, so any vertical alignment is accepted.
        EXPECT_EQ(label->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << c.name;
        EXPECT_EQ(label->toolTip(), QString::fromLatin1(c.hint)) << c.name;
    }
}

// What holds for any sound arrangement, whatever the pixel positions left to the layout: each
// control lies wholly inside its parent, and no two controls side by side in one parent overlap.
TEST_F(LayoutTest, EveryControlLiesInsideItsParentAndNoneOverlap) {
    // Names the widget in a failure message. An unnamed label is named by its text in quotes, so
    // such labels can still be told apart.
    const auto describe = [](const QWidget* widget) {
        const QString name = widget->objectName();
        const auto* label = qobject_cast<const QLabel*>(widget);
        return (name.isEmpty() && label != nullptr
                    ? QStringLiteral("label \"%1\"").arg(label->text())
                    : name)
            .toStdString();
    };
    // A control's own parts (a list's edit field, a button's picture) are the toolkit's; the
    // walk stops at the controls the layout places.
    const auto isControl = [](const QWidget* widget) {
        // Combo boxes, buttons, value labels and toggle panels end the walk. Anything else, such
        // as frames and group boxes, is searched for children of its own.
        return qobject_cast<const QComboBox*>(widget) != nullptr ||
               qobject_cast<const QAbstractButton*>(widget) != nullptr ||
               qobject_cast<const Tsnpotlab*>(widget) != nullptr ||
               qobject_cast<const TTogglePanel*>(widget) != nullptr;
    };
    // Formats a rectangle as " (x, y) w x h" for failure messages.
    const auto place = [](const QRect& r) {
        return QStringLiteral(" (%1, %2) %3 x %4")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    };
    // Holds the object names of every child visited, hidden or not, so the end of the test can
    // prove the walk reached each page's deepest controls.
    std::set<QString> reached;
    // Works as a stack seeded with the three pages, so the walk goes depth-first and visits each
    // container exactly once.
    std::vector<const QWidget*> parents;
    auto* pages = Find<TPageControl>("PageControl1");
    for (int i = 0; i < 3; ++i) {
        parents.push_back(pages->Page(i));
    }
    while (!parents.empty()) {
        const QWidget* parent = parents.back();
        parents.pop_back();
        std::vector<const QWidget*> shown;
        // Only direct children are taken, so each widget is tested against its own parent's
        // rectangle. Deeper widgets are reached when their container is popped.
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child that is its own window is not placed inside the parent and is neither
            // checked nor searched.
            if (child->isWindow()) {
                continue;
            }
            reached.insert(child->objectName());
            // parent->rect() starts at (0, 0) in the parent's coordinates, the same coordinates as
            // child->geometry(), so containment can be tested directly.
            EXPECT_TRUE(parent->rect().contains(child->geometry()))
                << describe(child) << place(child->geometry()) << " leaves " << describe(parent)
                << place(parent->rect());
            // isHidden is true only for widgets hidden explicitly. Controls on the pages that are
            // not showing therefore still take part in the overlap check, which isVisible would
            // have skipped.
            if (!child->isHidden()) {
                shown.push_back(child);
            }
            if (!isControl(child)) {
                parents.push_back(child);
            }
        }
        // Every pair of shown siblings is compared once, n(n - 1) / 2 pairs per parent. Widgets
        // that only touch do not count as overlapping, since a QRect's right edge is x + width -
        // 1.
        for (std::size_t a = 0; a < shown.size(); ++a) {
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                    << describe(shown[a]) << place(shown[a]->geometry()) << " overlaps "
                    << describe(shown[b]) << place(shown[b]->geometry()) << " in "
                    << describe(parent);
            }
        }
    }
    // The walk went down to the controls of all three pages.
    for (const char* name :
         {"Panel19", "Panel23", "snpotlab2", "RadioButton2", "Image2", "Label2"}) {
        // Panel19 and Panel23 are toggle panels, snpotlab2 is a value label, RadioButton2 is a
        // firmware choice, and Image2 and Label2 are on the About page. So all three pages were
        // walked down to the controls.
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name;
    }
}

// The fifteen listed toggle panels are 13 x 13 and silver at the start. Only Panel24 and Panel6
// have the LoweredOuter bevel; each of the others must have some other kind.
TEST_F(LayoutTest, TogglePanelsStartSilverExceptTheCcColumn) {
    const QColor silver(192, 192, 192);
    for (const char* name :
         {"Panel2", "Panel6", "Panel13", "Panel14", "Panel15", "Panel16", "Panel19", "Panel20",
          "Panel21", "Panel22", "Panel23", "Panel24", "Panel25", "Panel26", "Panel27"}) {
        const auto* panel = Find<TTogglePanel>(name);
        EXPECT_EQ(panel->Color(), silver) << name;
        EXPECT_EQ(panel->size(), QSize(13, 13)) << name;
        // The names are wrapped in QByteArray so their contents are compared; comparing the const
        // char* values directly would compare pointers.
        const bool outer = QByteArray(name) == "Panel24" || QByteArray(name) == "Panel6";
        EXPECT_EQ(panel->BevelKind() == controls::Bevel::LoweredOuter, outer) << name;
    }
    // The start preset, shown on a first start, has the four Cc switches on.
    for (const char* name : {"Panel28", "Panel29", "Panel30", "Panel31"}) {
        const auto* panel = Find<TTogglePanel>(name);
        EXPECT_EQ(panel->Color(), QColor(0, 255, 0)) << name;
        EXPECT_TRUE(panel->IsOn()) << name;
        EXPECT_TRUE(panel->toolTip().isEmpty()) << name;
    }
    // The rows of the DAC group, top to bottom CV0..CV3, left to right Cc, list, PB, VL, 5V.
    const auto x = [this](const char* name) { return Find<QWidget>(name)->x(); };
    const auto y = [this](const char* name) { return Find<QWidget>(name)->y(); };
    EXPECT_LT(x("Panel29"), x("ComboBox3"));
    EXPECT_LT(x("ComboBox3"), x("Panel24"));
    EXPECT_LT(x("Panel24"), x("Panel25"));
    EXPECT_LT(x("Panel25"), x("Panel21"));
    EXPECT_LT(y("ComboBox2"), y("ComboBox3"));
    EXPECT_LT(y("ComboBox4"), y("ComboBox5"));
    // Panel6 and Panel15 share a row, while the other checks order the columns and the CV rows.
    EXPECT_EQ(y("Panel6"), y("Panel15"));
    EXPECT_LT(x("ComboBox6"), x("Panel13"));
}

// The lists are editable. The controller lists have 129 entries each, while the input and output
// lists offer two.
TEST_F(LayoutTest, ListsHaveTheirWidthsAndEntries) {
    struct Case {
        const char* name;
        int width;
        int entries;
    };
    for (const Case& c :
         {Case{"ComboBox1", 85, 7}, Case{"ComboBox2", 161, 129}, Case{"ComboBox5", 161, 129},
          Case{"ComboBox6", 157, 129}, Case{"ComboBox9", 157, 129}, Case{"cmbInput", 281, 2},
          Case{"cmbOutput", 281, 2}}) {
        const auto* list = Find<QComboBox>(c.name);
        EXPECT_EQ(list->width(), c.width) << c.name;
        EXPECT_EQ(list->count(), c.entries) << c.name;
        EXPECT_TRUE(list->isEditable()) << c.name;
    }
    // The texts are compared with their padding spaces, so alignment by spaces in the list is part
    // of what is checked.
    const QStringList clock = {"  1 Bpm ", "  2 Bpm ", "  4 Bpm ",  "  8 Bpm ",
                               " 16 Bpm ", " 32 Bpm ", " Div by N "};
    for (int i = 0; i < clock.size(); ++i) {
        EXPECT_EQ(Find<QComboBox>("ComboBox1")->itemText(i), clock[i]);
    }
    // The start preset's divider, 24, is "  4 Bpm ".
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), 2);
    // The loop also covers ComboBox3, 4, 7 and 8, which the width table leaves out. Each
    // controller list starts on the "none" entry. Entry 4 names controller 3, so entry n names
    // controller n - 1, except the last of the 129 entries, which is "Poly Operation".
    for (int n = 2; n <= 9; ++n) {
        const auto* list = Find<QComboBox>(("ComboBox" + std::to_string(n)).c_str());
        ASSERT_NE(list, nullptr);
        // Up to 32 entries show at once when the list drops down.
        EXPECT_EQ(list->maxVisibleItems(), 32) << n;
        EXPECT_EQ(list->currentIndex(), 0) << n;
        EXPECT_EQ(list->itemText(0), QStringLiteral("----- none-------"));
        EXPECT_EQ(list->itemText(4), QStringLiteral("Controler n\u00B0 3"));
        EXPECT_EQ(list->itemText(128), QStringLiteral("Poly Operation"));
    }
}

// Only "Startup send" starts checked among the boxes, and the 16F876 is the chosen firmware,
// matching the limits of the value labels.
TEST_F(LayoutTest, ChecksAndFirmwareButtons) {
    struct Case {
        const char* name;
        const char* caption;
        bool checked;
    };
    for (const Case& c :
         {Case{"CheckBox38", "Send Parameters Real Time ", false},
          Case{"CheckBox1", "Merge Input", false}, Case{"CheckBox2", "Startup send", true},
          Case{"RadioButton1", "PIC 18F2320 - 40MHz", false},
          Case{"RadioButton2", "PIC 16F876   - 20MHz", true}}) {
        const auto* button = Find<QAbstractButton>(c.name);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(button->isChecked(), c.checked) << c.name;
    }
    // Right-to-left puts each box's square after its text.
    EXPECT_EQ(Find<QCheckBox>("CheckBox1")->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(Find<QCheckBox>("CheckBox2")->layoutDirection(), Qt::RightToLeft);
}

// Tooltips appear exactly on the controls listed with a hint.
TEST_F(LayoutTest, TooltipsOnlyWhereAHintIsListed) {
    // A map keyed by object name, so any extra or missing tooltip, or any changed text, fails the
    // single comparison below. SpeedButton2 keeps its hint while hidden, but SpeedButton19 and the
    // Cc panels have none.
    const std::map<QString, QString> expected = {
        {"SpeedButton8", "Load Parameters File "},
        {"SpeedButton17", "Save Parameters File"},
        {"SpeedButton2", "Receive Parameters from MIDI"},
        {"SpeedButton1", "Send Parameters to MIDI"},
        {"SpeedButton10", "Send Write to Flash"},
        {"SpeedButton12", "Send Change MIDI Channel  "},
        {"spdPar1", "Preset #1"},
        {"spdPar2", "Preset #2"},
        {"spdPar3", "Preset #3"},
        {"spdPar4", "Preset #4"},
        {"snpotlab2", "Play  Mode"},
        {"snpotlab4", "MIDI Channel"},
        {"snpotlab6", "Lowest MIDI Note"},
        {"snpotlab3", "MIDI Clock Divider"},
        {"snpotlab11", "Trigger Pulse Time"},
        {"snpotlab12", "Value to reach to fire the Trigger"},
        {"snpotlab1", "MIDI Input Selector"},
        {"ComboBox1", "BPM Presets"},
        {"Panel2", "Gate 5 (Start/Stop)  Output is a Trigger"},
        {"ComboBox2", "MIDI CC assigned to CV0"},
        {"ComboBox3", "MIDI CC assigned to CV1"},
        {"ComboBox4", "MIDI CC assigned to CV2"},
        {"ComboBox5", "MIDI CC assigned to CV3"},
        {"Panel24", "PitchBend assigned to CV1"},
        {"Panel25", "Velocity assigned to CV1 "},
        {"Panel15", "Velocity assigned to CV2- Poly Mode 2 Only  "},
        {"Panel26", "PitchBend assigned to CV3 "},
        {"Panel27", "Velocity assigned to CV3 "},
        {"ComboBox6", "MIDI CC assigned to GATE0"},
        {"ComboBox7", "MIDI CC assigned to GATE1"},
        {"ComboBox8", "MIDI CC assigned to GATE2"},
        {"ComboBox9", "MIDI CC assigned to GATE3"},
        {"Panel13", " Trigg/Retrigg  Mode"},
        {"Panel14", " Trigg/Retrigg  Mode"},
        {"Panel16", " Trigg/Retrigg  Mode"},
        {"Panel19", " Trigg/Retrigg  Mode"},
    };
    std::map<QString, QString> actual;
    // findChildren searches the whole tree under the form, not only direct children. If two
    // widgets shared a name, the later one's tooltip would replace the earlier one's.
    for (const QWidget* widget : Form().findChildren<QWidget*>()) {
        if (!widget->toolTip().isEmpty()) {
            actual[widget->objectName()] = widget->toolTip();
        }
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(LayoutTest, EveryTextFitsItsControl) {
    // An empty list means no control's text overflows it in the layout font, which the next lines
    // pin at 11 pixels for both the layout font and the form.
    EXPECT_EQ(TextsThatDoNotFit(&Form()), QStringList());
    EXPECT_EQ(Form().LayoutFont().pixelSize(), 11);
    EXPECT_EQ(Form().font().pixelSize(), 11);
}

TEST_F(LayoutTest, AboutPageShowsOurPictureLogoAndTheCreditEndingInTheVersion) {
    const auto* picture = Find<QLabel>("Image1");
    const auto* logo = Find<QLabel>("Image2");
    // The picture is decoded and the logo drawn when the page is first shown: the start does not
    // wait for them.
    EXPECT_TRUE(picture->pixmap().isNull());
    EXPECT_TRUE(logo->pixmap().isNull());
    // Switching pages is what makes the picture get decoded and the logo get drawn.
    Find<TPageControl>("PageControl1")->SetActivePage(kAboutPage);
    EXPECT_EQ(picture->pixmap().size(), QSize(469, 234));
    EXPECT_EQ(logo->geometry(), QRect(72, 96, 336, 85));
    EXPECT_FALSE(logo->pixmap().isNull());
    const auto* credit = Find<QLabel>("Label2");
    // The credit ends in the same version that the window title shows.
    EXPECT_TRUE(credit->text().endsWith(QStringLiteral("v3.04")));
    EXPECT_EQ(credit->height(), 16);
    EXPECT_EQ(credit->font().pixelSize(), 13);
    EXPECT_EQ(credit->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(credit->palette().color(QPalette::WindowText), QColor(0, 255, 255));
}

// The progress window is built with the layout font and starts hidden. It has neither a close
// button nor a system menu, so the user cannot dismiss it.
TEST_F(LayoutTest, ProgressWindow) {
    TForm2 progress(Form().LayoutFont());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Send To MIDI "));
    EXPECT_EQ(progress.size(), QSize(328, 21));
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(progress.isHidden());
    // The gauge covers the whole window, runs horizontally from 0 to 100 and starts at 0 with its
    // text shown.
    const controls::TCGauge& gauge = progress.Gauge();
    EXPECT_EQ(gauge.objectName(), QStringLiteral("CGauge1"));
    EXPECT_EQ(gauge.geometry(), QRect(0, 0, 328, 21));
    EXPECT_EQ(gauge.Color(), QColor(0, 255, 64));
    EXPECT_EQ(gauge.ForeColor(), QColor(0, 255, 0));
    EXPECT_EQ(gauge.BackColor(), QColor(64, 128, 128));
    EXPECT_EQ(gauge.Kind(), controls::gkHorizontalBar);
    EXPECT_TRUE(gauge.ShowText());
    EXPECT_EQ(gauge.BorderStyle(), controls::bsSingle);
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 0);
}

// Both channel labels start at 1, range 1..16 and have no change handler attached. Each sits in a
// 27 x 16 frame at the same height, one under Actual and one under New.
TEST_F(LayoutTest, ChannelDialog) {
    TForm10 dialog(Form().LayoutFont());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change MIDI Channel "));
    EXPECT_EQ(dialog.size(), QSize(192, 79));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    for (Tsnpotlab* label : {&dialog.OldChannel(), &dialog.NewChannel()}) {
        EXPECT_EQ(label->State(), 1);
        EXPECT_EQ(label->Min(), 1);
        EXPECT_EQ(label->Max(), 16);
        EXPECT_EQ(label->CursorRange(), 128);
        EXPECT_EQ(label->Caption(), QStringLiteral("1"));
        EXPECT_EQ(label->toolTip(), QStringLiteral("MIDI Channel"));
        EXPECT_FALSE(label->OnChange);
    }
    EXPECT_EQ(dialog.OldChannel().parentWidget()->geometry(), QRect(56, 20, 27, 16));
    EXPECT_EQ(dialog.NewChannel().parentWidget()->geometry(), QRect(128, 20, 27, 16));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    EXPECT_EQ(ok->geometry(), QRect(96, 52, 93, 25));
    // As the default button, Ok is the one the Return key presses, which is what makes Return
    // accept below.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->icon().isNull());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->geometry(), QRect(4, 52, 89, 25));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label19"))->text(), "Actual");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text(), "New");

    // Enter accepts, Escape and Cancel reject.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.show();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace zelton::editor::test
