// Showing a preset on the main window: the edge cases of every byte, the looks that stand for
// the bit fields, and the bytes composed back from them.

#include "EditorFixture.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/editing/DisplayRules.h"
#include "editor/widgets/SpeedButton.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace zelton::editor::test {
namespace {

using controls::Tsnpotlab;
using controls::TTogglePanel;

// Toggle-panel colours are compared by exact RGB. Silver is the off look, and any other colour
// reads as on.
const QColor kSilver(192, 192, 192);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

class DisplayTest : public EditorFixture {
protected:
    // ClearCalls drops the start-up traffic, so a test that checks CallSequence sees only the
    // calls its own actions made.
    void SetUp() override {
        AddTwoDevicesEach();
        Start();
        service_.ClearCalls();
    }

    // Puts `value` into byte `index` of preset 0 and shows it.
    void Show(int index, int value) {
        // Writes straight into the store, bypassing any editing path, so only the showing side is
        // exercised.
        store_->SetByte(0, index, value);
        Form().ShowPreset(0);
    }
    [[nodiscard]] QColor ColourOf(const char* panel) const {
        return Find<TTogglePanel>(panel)->Color();
    }
    [[nodiscard]] Tsnpotlab* Label(const char* name) const { return Find<Tsnpotlab>(name); }
    [[nodiscard]] QComboBox* List(const char* name) const { return Find<QComboBox>(name); }
    // false selects the PIC 16F876 limits and true the PIC 18F2320 ones, as PlayModesAndTheirLooks
    // passes pic18 straight through.
    void UsePic16() { Form().ApplyFirmwareLimits(false); }
};

TEST_F(DisplayTest, ModeByteZeroIsMonoWithOutputsOneToThreeOnAndComposesBackAs0E) {
    Show(kModeByte, 0x00);
    EXPECT_EQ(Label("snpotlab2")->State(), 0);
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Mono"));
    EXPECT_EQ(ColourOf("Panel28"), kSilver);
    EXPECT_EQ(ColourOf("Panel29"), kLime);
    EXPECT_EQ(ColourOf("Panel30"), kLime);
    EXPECT_EQ(ColourOf("Panel31"), kLime);
    // 0x0E has bits 1 to 3 set and bit 0 clear, the same pattern as Panel29 to Panel31 lit and
    // Panel28 silver. The composed byte therefore differs from the 0x00 that was shown.
    EXPECT_EQ(Form().GetModeByte(), 0x0E);
    EXPECT_EQ(store_->GetByte(0, kModeByte), 0x00) << "showing writes nothing";
    // Output 0's Cc switch is off: both of its lists are disabled, the others enabled.
    EXPECT_FALSE(List("ComboBox2")->isEnabled());
    EXPECT_FALSE(List("ComboBox6")->isEnabled());
    EXPECT_TRUE(List("ComboBox3")->isEnabled());
    EXPECT_TRUE(List("ComboBox9")->isEnabled());
}

TEST_F(DisplayTest, PlayModesAndTheirLooks) {
    struct Case {
        std::uint8_t byte;
        bool pic18;
        const char* caption;
        QColor background;
        QColor text;
        std::uint8_t composed;
    };
    // One byte reads differently under each firmware: 0xA0 is Poly4, composed back unchanged,
    // under the PIC 18F2320 limits, but Multi4, composed as 0x60, under the PIC 16F876 ones.
    const Case cases[] = {
        {0xA0, false, "Multi4", QColor(128, 0, 128), QColor(255, 0, 255), 0x60},
        {0xA0, true, "Poly4", QColor(0, 0, 255), QColor(0, 255, 255), 0xA0},
        {0x80, false, "Multi4", QColor(128, 0, 128), QColor(255, 0, 255), 0x60},
        {0x80, true, "Poly2", QColor(0, 128, 0), QColor(0, 255, 255), 0x80},
        {0xC0, true, "Multi2", QColor(128, 0, 0), QColor(255, 0, 0), 0x40},
        {0xE0, true, "Multi4", QColor(128, 0, 128), QColor(255, 0, 255), 0x60},
        {0x4F, false, "Multi2", QColor(128, 0, 0), QColor(255, 0, 0), 0x4F},
        {0x01, true, "Mono", QColor(0, 128, 128), QColor(0, 255, 0), 0x0F},
    };
    for (const Case& c : cases) {
        // The limits are applied before each show because they change the caption and the composed
        // byte of the same input.
        Form().ApplyFirmwareLimits(c.pic18);
        Show(kModeByte, c.byte);
        const Tsnpotlab* mode = Label("snpotlab2");
        EXPECT_EQ(mode->Caption(), QString::fromLatin1(c.caption)) << int(c.byte);
        EXPECT_EQ(mode->Color(), c.background) << int(c.byte);
        EXPECT_EQ(mode->TextColor(), c.text) << int(c.byte);
        // Panel7 takes the mode label's background colour.
        EXPECT_EQ(Find<QFrame>("Panel7")->palette().color(QPalette::Window), c.background)
            << int(c.byte);
        EXPECT_EQ(Form().GetModeByte(), c.composed) << int(c.byte);
    }
}

TEST_F(DisplayTest, OutOfRangeBytesShowAtTheLabelsLimitsAndStayInTheStore) {
    // Each value lies outside its label's range: channel 20 shows as 16, note 200 as 127 ("G 8"),
    // and duration 0 as 1.
    store_->SetByte(0, kChannel, 20);
    store_->SetByte(0, kNoteRef, 200);
    store_->SetByte(0, kTriggerDuration, 0);
    Form().ShowPreset(0);
    EXPECT_EQ(Label("snpotlab4")->State(), 16);
    EXPECT_EQ(Label("snpotlab6")->State(), 127);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("G 8"));
    EXPECT_EQ(Label("snpotlab11")->State(), 1);
    EXPECT_EQ(store_->GetByte(0, kChannel), 20);
    EXPECT_EQ(store_->GetByte(0, kNoteRef), 200);
    EXPECT_EQ(store_->GetByte(0, kTriggerDuration), 0);
}

TEST_F(DisplayTest, ControllerBytesSelectTheirEntries) {
    struct Case {
        int byte;
        int item;
        const char* text;
    };
    // Controller bytes 0 to 127 select entry byte + 1, so 0 gives entry 1, "Bank Select", and 127
    // gives entry 128. 255 selects entry 0, "none". Any other value (128, 200, 254) leaves the
    // list with no selection, index -1.
    const Case cases[] = {
        {255, 0, "----- none-------"},
        {127, 128, "Poly Operation"},
        {200, -1, ""},
        {0, 1, "Bank Select"},
        {128, -1, ""},
        {254, -1, ""},
    };
    for (int index = kCcCv0; index <= kCcGate3; ++index) {
        // The list's number equals the byte index, so each controller byte is checked against its
        // own ComboBox.
        const QString list = QStringLiteral("ComboBox") + QString::number(index);
        for (const Case& c : cases) {
            Show(index, c.byte);
            const QComboBox* combo = Find<QComboBox>(list.toLatin1().constData());
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentIndex(), c.item) << list.toStdString() << " " << c.byte;
            if (c.item >= 0) {
                EXPECT_EQ(combo->itemText(c.item), QString::fromLatin1(c.text));
            }
        }
    }
}

// A name longer than its list shows from its first letter, whatever put it into the list; text
// the user types keeps its cursor where the typing left it.
TEST_F(DisplayTest, EveryListShowsItsEntryFromTheFirstLetter) {
    const auto expectFromTheStart = [this](const char* when) {
        // Every QComboBox the form owns is checked, not just the controller lists.
        for (const QComboBox* list : Form().findChildren<QComboBox*>()) {
            EXPECT_EQ(list->lineEdit()->cursorPosition(), 0)
                << list->objectName().toStdString() << ", " << when;
        }
    };
    expectFromTheStart("after the start");
    for (int index = kCcCv0; index <= kCcGate3; ++index) {
        store_->SetByte(0, index, 99); // "Non-registered Parameter (coarse)"
    }
    store_->SetByte(0, kClockDivider, 25);
    Form().ShowPreset(0);
    expectFromTheStart("after showing a preset");

    QComboBox* list = List("ComboBox3");
    list->setFocus();
    // ComboBox3 shows 99, so Down moves to the next entry.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("Registered Parameter (fine)"));
    EXPECT_EQ(list->lineEdit()->cursorPosition(), 0) << "after a pick";

    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("Poly"));
    // Four typed letters leave the cursor at 4: the reset to 0 applies to shown entries, not to
    // typing.
    EXPECT_EQ(list->lineEdit()->cursorPosition(), 4) << "while typing";
}

TEST_F(DisplayTest, ClockDividerSelectsItsPreset) {
    struct Case {
        int divider;
        int item;
    };
    // Dividers 96, 48, 24, 12, 6 and 3 map to entries 0 to 5. Any other value, including 0 and
    // 255, falls to entry 6, " Div by N ", while the label keeps the raw divider.
    for (const Case& c : {Case{96, 0}, Case{48, 1}, Case{24, 2}, Case{12, 3}, Case{6, 4},
                          Case{3, 5}, Case{25, 6}, Case{0, 6}, Case{255, 6}}) {
        Show(kClockDivider, c.divider);
        EXPECT_EQ(Label("snpotlab3")->State(), c.divider);
        EXPECT_EQ(List("ComboBox1")->currentIndex(), c.item) << c.divider;
    }
    Show(kClockDivider, 96);
    EXPECT_EQ(List("ComboBox1")->currentText(), QStringLiteral("  1 Bpm "));
    Show(kClockDivider, 25);
    EXPECT_EQ(List("ComboBox1")->currentText(), QStringLiteral(" Div by N "));
}

TEST_F(DisplayTest, BitFieldsShowAsPanelColoursAndComposeBack) {
    // 0x15 is binary 10101. Taking panels 13, 14, 16, 19 and 2 as bits 0 to 4 gives yellow,
    // silver, yellow, silver, yellow.
    Show(kTriggerByte, 0x15);
    EXPECT_EQ(ColourOf("Panel13"), kYellow);
    EXPECT_EQ(ColourOf("Panel14"), kSilver);
    EXPECT_EQ(ColourOf("Panel16"), kYellow);
    EXPECT_EQ(ColourOf("Panel19"), kSilver);
    EXPECT_EQ(ColourOf("Panel2"), kYellow);
    EXPECT_EQ(Form().GetTriggerByte(), 0x15);

    // 0x0A is binary 1010: Panel20 to Panel23 as bits 0 to 3 read off, on, off, on.
    Show(kRangeByte, 0x0A);
    EXPECT_EQ(ColourOf("Panel20"), kSilver);
    EXPECT_EQ(ColourOf("Panel21"), kRed);
    EXPECT_EQ(ColourOf("Panel22"), kSilver);
    EXPECT_EQ(ColourOf("Panel23"), kRed);
    EXPECT_EQ(Form().GetRangeByte(), 0x0A);

    // 0xA4 sets bits 2, 5 and 7. With Panel25, 15, 27, 24, 6 and 26 as bits 1, 2, 3, 5, 6 and 7,
    // that lights Panel15, Panel24 and Panel26.
    Show(kModulationByte, 0xA4);
    EXPECT_EQ(ColourOf("Panel25"), kSilver);
    EXPECT_EQ(ColourOf("Panel15"), kBlue);
    EXPECT_EQ(ColourOf("Panel27"), kSilver);
    EXPECT_EQ(ColourOf("Panel24"), kGreen);
    EXPECT_EQ(ColourOf("Panel6"), kSilver);
    EXPECT_EQ(ColourOf("Panel26"), kGreen);
    EXPECT_EQ(Form().GetModulationByte(), 0xA4);

    // Bits without a panel are not shown and do not come back.
    Show(kTriggerByte, 0xFF);
    // 0xFF composes back as each byte's panel mask: 0x1F for five trigger panels, 0x0F for four
    // range panels, and 0xEE, without bits 0 and 4, for modulation.
    EXPECT_EQ(Form().GetTriggerByte(), 0x1F);
    Show(kRangeByte, 0xFF);
    EXPECT_EQ(Form().GetRangeByte(), 0x0F);
    Show(kModulationByte, 0xFF);
    EXPECT_EQ(Form().GetModulationByte(), 0xEE);
}

TEST_F(DisplayTest, AnyColourButSilverCountsAsOn) {
    Find<TTogglePanel>("Panel20")->SetColor(QColor(1, 2, 3));
    Find<TTogglePanel>("Panel13")->SetColor(kRed);
    // Panel13 is red rather than its yellow on-colour and still counts as set.
    EXPECT_EQ(Form().GetRangeByte() & 0x01, 0x01);
    EXPECT_EQ(Form().GetTriggerByte() & 0x01, 0x01);
}

TEST_F(DisplayTest, HiddenVelocityPanelKeepsItsColourAndStillCounts) {
    Show(kModulationByte, 0x04);
    UsePic16();
    EXPECT_FALSE(Find<TTogglePanel>("Panel15")->isVisible());
    // Hiding the panel for the PIC 16F876 leaves its colour, so the bit survives into the composed
    // byte.
    EXPECT_EQ(ColourOf("Panel15"), kBlue);
    EXPECT_EQ(Form().GetModulationByte(), 0x04);
    Show(kModulationByte, 0x00);
    EXPECT_EQ(ColourOf("Panel15"), kSilver);
}

TEST_F(DisplayTest, FirmwareLimitsLeaveThePresentStateAlone) {
    Form().ApplyFirmwareLimits(true);
    Show(kModeByte, 0xA0);
    UsePic16();
    // The PIC 16F876 lowers the maximum to 2, but state 4 (Poly4) is not clamped.
    EXPECT_EQ(Label("snpotlab2")->Max(), 2);
    EXPECT_EQ(Label("snpotlab2")->State(), 4);
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Poly4"));
}

// A first start without a preset file shows preset 0, the start preset the store holds: what
// the window shows is what a send or a save puts out, the Cc switches lit as they count.
TEST_F(DisplayTest, AFirstStartShowsTheStartPresetTheStoreHolds) {
    EXPECT_EQ(Form().GetModeByte(), 0x0F);
    EXPECT_EQ(Form().GetTriggerByte(), 0x00);
    EXPECT_EQ(Form().GetRangeByte(), 0x00);
    EXPECT_EQ(Form().GetModulationByte(), 0x00);
    for (const char* panel : {"Panel28", "Panel29", "Panel30", "Panel31"}) {
        EXPECT_EQ(ColourOf(panel), kLime) << panel;
    }
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C -1"));
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), 2) << "  4 Bpm , the divider 24";
    for (int i = 0; i < kPresetSize; ++i) {
        // Preset 0 in the store must equal kStartPreset byte for byte, so what is shown matches
        // what a send or save puts out.
        EXPECT_EQ(store_->GetByte(0, i), kStartPreset[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(DisplayTest, ShowingAPresetWritesNothingSendsNothingAndRunsNoHandler) {
    for (int i = 0; i < kPresetSize; ++i) {
        // 0x40 + i makes every byte of preset 1 differ from the start preset, so showing it
        // changes every control.
        store_->SetByte(1, i, 0x40 + i);
    }
    const PresetBlock before = store_->Preset(1);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QComboBox* list : All<QComboBox>()) {
        spies.push_back(std::make_unique<QSignalSpy>(list, &QComboBox::activated));
    }
    int labelChanges = 0;
    for (Tsnpotlab* label : All<Tsnpotlab>()) {
        label->OnChange = [&labelChanges](Tsnpotlab*) { ++labelChanges; };
    }
    int panelClicks = 0;
    for (TTogglePanel* panel : All<TTogglePanel>()) {
        panel->OnClick = [&panelClicks](TTogglePanel*) { ++panelClicks; };
    }

    Form().ShowPreset(1);

    EXPECT_EQ(store_->Preset(1), before);
    // WaitIdle lets any queued call reach the service before the sequence is checked for
    // emptiness.
    EXPECT_TRUE(service_.WaitIdle());
    EXPECT_TRUE(service_.CallSequence().empty());
    for (const auto& spy : spies) {
        EXPECT_EQ(spy->count(), 0);
    }
    EXPECT_EQ(labelChanges, 0);
    EXPECT_EQ(panelClicks, 0);
}

TEST_F(DisplayTest, CurrentPresetIsTheFirstVisibleButtonWithAYellowCaption) {
    std::array<TSpeedButton*, 4> buttons{};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "spdPar" + std::to_string(i + 1);
        buttons[static_cast<std::size_t>(i)] = Find<TSpeedButton>(name.c_str());
    }
    EXPECT_EQ(Form().CurrentPreset(), 0) << "the layout starts with button 1 active";
    const QColor black(0, 0, 0);
    for (TSpeedButton* button : buttons) {
        button->SetFontColor(black);
    }
    // With no button yellow, the result falls back to preset 0.
    EXPECT_EQ(Form().CurrentPreset(), 0) << "no yellow button means preset 0";
    buttons[2]->SetFontColor(kYellow);
    EXPECT_EQ(Form().CurrentPreset(), 2);
    buttons[3]->SetFontColor(kYellow);
    EXPECT_EQ(Form().CurrentPreset(), 2) << "the first one wins";
    buttons[2]->hide();
    // Hiding button 3 (preset 2) makes the next yellow button, preset 3, the current one.
    EXPECT_EQ(Form().CurrentPreset(), 3) << "a hidden button does not count";
}

} // namespace
} // namespace zelton::editor::test
