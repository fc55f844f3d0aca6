// Every event of the main window that sends, as the converter and the patch bay see it on the
// virtual device: the edits of the Config page, send all, recall, write to flash, the channel
// dialog, the patch-bay controls, the device lists and the parameter files, with failing ports.

#include "WindowEditingFixture.h"
#include "editor/mainwindow/WindowAdapters.h"
#include "preset/PresetBytes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QWindow>
#include <chrono>
#include <sys/inotify.h>
#include <unistd.h>

namespace zelton::editor::test {
namespace {

using Clock = std::chrono::steady_clock;
using midi::MIDIERR_NOTREADY;

// --- edits of the Config page ---

struct LabelEdit {
    // The value label to report on, the preset byte it writes (an index into the 17-byte preset)
    // and a state in the label's range; the test also reports state + 1, so that must stay in
    // range or the clamp breaks the expectations.
    const char* label;
    int byte;
    int state;
};

class LabelEditTest : public WindowEditingTest, public ::testing::WithParamInterface<LabelEdit> {};

// Reports the state with real-time off, which only stores it, then turns real-time on and reports
// state + 1, which stores it and sends it as one Config message.
TEST_P(LabelEditTest, WritesThenSendsOnTheMasterChannelOnlyWithRealTime) {
    const LabelEdit edit = GetParam();
    Report(edit.label, edit.state);
    EXPECT_EQ(StoredByte(edit.byte), edit.state);
    EXPECT_TRUE(WireOf(out_).empty()) << "real-time sending is off";

    RealTime(true);
    // Master label 16 stores 15 in byte 0, and byte 0 is the channel byte of every Config message
    // that follows.
    Report("snpotlab4", 16);
    Report(edit.label, edit.state + 1);
    EXPECT_EQ(StoredByte(edit.byte), edit.state + 1);
    // The parameter number is 35 + byte, and the value is sent as two nibbles: the threshold row's
    // 201 = 0xC9 goes out as 0x0C, 0x09.
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(15, 35 + edit.byte, edit.state + 1)}));
    EXPECT_TRUE(Shown().empty());
}

// Every row's state + 1 must still lie within its label's limits at a first start.
INSTANTIATE_TEST_SUITE_P(ValueLabels, LabelEditTest,
                         ::testing::Values(LabelEdit{"snpotlab6", kNoteRef, 60},
                                           LabelEdit{"snpotlab12", kTriggerThreshold, 200},
                                           LabelEdit{"snpotlab3", kClockDivider, 20},
                                           LabelEdit{"snpotlab11", kTriggerDuration, 9}));

struct ListEdit {
    const char* list;
    int byte;
};

class ListEditTest : public WindowEditingTest, public ::testing::WithParamInterface<ListEdit> {};

// An item's index minus one is the controller number stored; item 0 stores 255, and each choice is
// sent on channel 0 because byte 0 is still 0.
TEST_P(ListEditTest, ItemIndexMinusOneAndNoneAsFF) {
    RealTime(true);
    const ListEdit edit = GetParam();
    Choose(edit.list, 8); // controller 7, "Volume (coarse)"
    EXPECT_EQ(StoredByte(edit.byte), 7);
    Choose(edit.list, 0); // "----- none-------"
    EXPECT_EQ(StoredByte(edit.byte), 255);
    // 255 goes out as the nibbles 0x0F, 0x0F.
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + edit.byte, 7),
                                                Parameter(0, 35 + edit.byte, 255)}));
}

// List N writes preset byte N, for N from 2 to 9.
INSTANTIATE_TEST_SUITE_P(ControllerLists, ListEditTest,
                         ::testing::Values(ListEdit{"ComboBox2", 2}, ListEdit{"ComboBox3", 3},
                                           ListEdit{"ComboBox4", 4}, ListEdit{"ComboBox5", 5},
                                           ListEdit{"ComboBox6", 6}, ListEdit{"ComboBox7", 7},
                                           ListEdit{"ComboBox8", 8}, ListEdit{"ComboBox9", 9}));

// A toggle panel, the preset byte that holds its bit, and the byte after one click on a first
// start.
struct PanelEdit {
    int panel;
    int byte;
    int firstClick; // the byte after one click on the window as a first start leaves it
};

class PanelEditTest : public WindowEditingTest, public ::testing::WithParamInterface<PanelEdit> {};

// The first click must store firstClick and the second must undo it, each with a send; the colour
// check tells a plain toggle from a Cc panel.
TEST_P(PanelEditTest, ToggleComposeWriteSend) {
    RealTime(true);
    const PanelEdit edit = GetParam();
    const QColor before = Panel(edit.panel)->Color();
    ClickPanel(edit.panel);
    EXPECT_EQ(StoredByte(edit.byte), edit.firstClick);
    ClickPanel(edit.panel);
    // A Cc panel went from the face colour to silver and now shows its on-colour.
    EXPECT_EQ(Panel(edit.panel)->Color().rgb(),
              edit.panel >= 28 ? QColor(0, 255, 0).rgb() : before.rgb());
    // The mode byte's low four bits belong to Cc panels 28 to 31 as bits 0 to 3 and are all set at
    // a first start, so panel 29 clears bit 1 (0x0D) and the second click ORs it back (0x0F); a
    // plain toggle returns to 0.
    const int second = edit.panel >= 28 ? edit.firstClick | (1 << (edit.panel - 28)) : 0;
    EXPECT_EQ(StoredByte(edit.byte), second);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 35 + edit.byte, edit.firstClick),
                                                Parameter(0, 35 + edit.byte, second)}));
}

// First start: the toggles are silver, the Cc panels carry the face colour (on), play mode 0.
INSTANTIATE_TEST_SUITE_P(
    TogglePanels, PanelEditTest,
    ::testing::Values(PanelEdit{13, kTriggerByte, 0x01}, PanelEdit{14, kTriggerByte, 0x02},
                      PanelEdit{16, kTriggerByte, 0x04}, PanelEdit{19, kTriggerByte, 0x08},
                      PanelEdit{2, kTriggerByte, 0x10}, PanelEdit{25, kModulationByte, 0x02},
                      PanelEdit{15, kModulationByte, 0x04}, PanelEdit{27, kModulationByte, 0x08},
                      PanelEdit{24, kModulationByte, 0x20}, PanelEdit{6, kModulationByte, 0x40},
                      PanelEdit{26, kModulationByte, 0x80}, PanelEdit{20, kRangeByte, 0x01},
                      PanelEdit{21, kRangeByte, 0x02}, PanelEdit{22, kRangeByte, 0x04},
                      PanelEdit{23, kRangeByte, 0x08}, PanelEdit{28, kModeByte, 0x0E},
                      PanelEdit{29, kModeByte, 0x0D}, PanelEdit{30, kModeByte, 0x0B},
                      PanelEdit{31, kModeByte, 0x07}));

// Turning panel 29 off disables lists 3 and 7 but not list 2; turning it back on enables them
// again.
TEST_F(WindowEditingTest, CcPanelEnablesItsListsAfterTheSend) {
    RealTime(true);
    ClickPanel(29);
    EXPECT_FALSE(List("ComboBox3")->isEnabled());
    EXPECT_FALSE(List("ComboBox7")->isEnabled());
    EXPECT_TRUE(List("ComboBox2")->isEnabled());
    ClickPanel(29);
    EXPECT_TRUE(List("ComboBox3")->isEnabled());
}

// Play mode 1 with all four Cc bits set composes 0x4F; parameter 48 is 35 + 13, the mode byte. The
// caption changes to the mode name only after the send.
TEST_F(WindowEditingTest, PlayModeSendsTheComposedByteThenShowsTheMode) {
    RealTime(true);
    Report("snpotlab2", 1);
    EXPECT_EQ(StoredByte(kModeByte), 0x4F);
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("Multi2"));
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(0, 48, 0x4F)}));
}

// 61 shows as C#3, so 60 is C3; the byte is stored even with real-time off.
TEST_F(WindowEditingTest, NoteLabelShowsTheNoteName) {
    Report("snpotlab6", 61);
    EXPECT_EQ(Label("snpotlab6")->Caption(), QStringLiteral("C#3"));
    EXPECT_EQ(StoredByte(kNoteRef), 61);
}

// The label counts from 1 and the byte from 0 (7 stores 6); the next Config edit goes out on
// channel 6 as parameter 45.
TEST_F(WindowEditingTest, MasterChannelWritesByteZeroAndSendsNothing) {
    RealTime(true);
    Report("snpotlab4", 7);
    EXPECT_EQ(StoredByte(kChannel), 6);
    EXPECT_TRUE(WireOf(out_).empty());
    Report("snpotlab12", 3);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{Parameter(6, 45, 3)}));
}

// "1 Bpm" sets the divider to 96 = 0x60, sent as parameter 0x2E = 46 with the nibbles 0x06, 0x00.
TEST_F(WindowEditingTest, OneBpmSetsTheDividerAndSendsIt) {
    RealTime(true);
    Choose("ComboBox1", 0); // "  1 Bpm "
    EXPECT_EQ(Label("snpotlab3")->State(), 96);
    EXPECT_EQ(StoredByte(kClockDivider), 96);
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{{0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x06, 0x00, 0xF7}}));

    // "Div by N" sends nothing; a divider with no item of its own (20) keeps item 6, while 3
    // selects item 5. Three messages in all: the first choice and the two reports.
    Choose("ComboBox1", 6); // " Div by N ": nothing
    Report("snpotlab3", 20);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 6);
    Report("snpotlab3", 3);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 5);
    EXPECT_EQ(WireOf(out_).size(), 3u);
}

// Item 3 stores 2 and sends once; an activation with typed text matching no item must leave both
// the byte and the wire alone.
TEST_F(WindowEditingTest, TypedTextWithoutAnItemWritesAndSendsNothing) {
    RealTime(true);
    Choose("ComboBox4", 3);
    QComboBox* list = List("ComboBox4");
    list->setEditText(QStringLiteral("my favourite knob"));
    emit list->activated(list->currentIndex());
    EXPECT_EQ(StoredByte(4), 2);
    EXPECT_EQ(WireOf(out_).size(), 1u);
}

// RadioButton2 lowers the play mode's maximum to 2 and hides panel 15, but the label keeps state 4
// and nothing is sent; RadioButton1 restores both.
TEST_F(WindowEditingTest, FirmwareChoiceOnlyChangesTheLimits) {
    RealTime(true);
    Find<QRadioButton>("RadioButton1")->click(); // a first start has the PIC 16F876's limits
    EXPECT_EQ(Label("snpotlab2")->Max(), 4);
    Report("snpotlab2", 4);
    Find<QRadioButton>("RadioButton2")->click();
    EXPECT_EQ(Label("snpotlab2")->Max(), 2);
    EXPECT_EQ(Label("snpotlab2")->State(), 4);
    EXPECT_FALSE(Panel(15)->isVisible());
    Find<QRadioButton>("RadioButton1")->click();
    EXPECT_EQ(Label("snpotlab2")->Max(), 4);
    EXPECT_TRUE(Panel(15)->isVisible());
    EXPECT_EQ(WireOf(out_).size(), 1u); // the play mode's own edit only
}

// --- send all, recall, write to flash ---

TEST_F(WindowEditingTest, SendAllPutsSeventeenPacedMessagesOnTheWire) {
    // Each byte gets a different value (0, 15, 30 … 240), so a message carrying the wrong byte
    // shows.
    for (int i = 0; i < kPresetSize; ++i) {
        store_->SetByte(0, i, 15 * i);
    }
    // Without real-time on, the button still sends all 17 bytes on channel 1.
    Report("snpotlab4", 2);          // byte 0 becomes 1
    Button("SpeedButton1")->click(); // whatever the real-time box

    const auto wire = service_.Wire(out_);
    ASSERT_EQ(wire.size(), 17u);
    for (int i = 0; i < kPresetSize; ++i) {
        EXPECT_EQ(wire[static_cast<std::size_t>(i)].bytes, Parameter(1, 35 + i, StoredByte(i)));
    }
    // Each message must follow the one before by more than 5 ms.
    for (std::size_t i = 1; i < wire.size(); ++i) {
        EXPECT_GT(wire[i].time - wire[i - 1].time, std::chrono::milliseconds(5)) << i;
    }
    // The progress window is hidden once the send ends, with its gauge left at 17 of 17.
    EXPECT_FALSE(progress_->isVisible());
    EXPECT_EQ(progress_->Gauge().Progress(), 17);
    EXPECT_EQ(progress_->Gauge().MaxValue(), 17);
    EXPECT_EQ(progress_->Gauge().GetPercentDone(), 100);
}

// The send handles no events, so the window system must have exposed the progress window before
// the first message: a picture painted earlier would never reach the screen.
TEST_F(WindowEditingTest, TheProgressWindowIsOnTheScreenBeforeTheFirstMessage) {
    // The adapter's Show must return only once the window system has exposed the window, since the
    // send that follows handles no events.
    ProgressWindow window;
    window.Attach(progress_.get());
    window.Show(kPresetSize);
    ASSERT_TRUE(progress_->isVisible());
    EXPECT_TRUE(progress_->windowHandle() != nullptr && progress_->windowHandle()->isExposed());
    EXPECT_EQ(progress_->Gauge().Progress(), 0);
    EXPECT_EQ(progress_->Gauge().MaxValue(), kPresetSize);
    // 9 of 17 messages: the pixel at x 100 lies on the bar, the one at x 200 on the ground.
    window.Advance(9);
    const QImage gauge = progress_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(gauge.pixelColor(100, 3), QColor(0, 255, 0)) << "52 %: the bar";
    EXPECT_EQ(gauge.pixelColor(200, 3), QColor(64, 128, 128)) << "and the ground";
    window.Hide();
    EXPECT_FALSE(progress_->isVisible());
}

// The preset button selects preset index 2 and shows it: channel byte 4 shows as 5 on the master
// label. With real-time off nothing is sent.
TEST_F(WindowEditingTest, PresetButtonShowsHighlightsAndSendsOnlyWithRealTime) {
    store_->SetByte(2, kChannel, 4);
    store_->SetByte(2, kClockDivider, 24);
    Button("spdPar3")->click();
    EXPECT_EQ(Form().CurrentPreset(), 2);
    EXPECT_EQ(MasterLabel(), 5);
    EXPECT_EQ(Label("snpotlab3")->State(), 24);
    EXPECT_TRUE(WireOf(out_).empty());

    RealTime(true);
    Button("spdPar3")->click();
    // With real-time on the whole preset goes out on the channel stored in that preset (4);
    // message 11 carries divider 24 = 0x18 as 0x01, 0x08.
    const auto wire = WireOf(out_);
    ASSERT_EQ(wire.size(), 17u);
    EXPECT_EQ(wire[0], Parameter(4, 35, 4));
    EXPECT_EQ(wire[11], (Bytes{0xF0, 0x70, 0x7D, 0x04, 0x2E, 0x01, 0x08, 0xF7}));
}

// Master label 3 puts the command on channel 2 as parameter 0x14; the button waits more than 200
// ms after the send.
TEST_F(WindowEditingTest, WriteToFlashSendsOnTheMasterChannelAndWaits) {
    RealTime(true);
    Report("snpotlab4", 3);
    Clock::time_point start = Clock::now();
    Button("SpeedButton10")->click();
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{{0xF0, 0x70, 0x7D, 0x02, 0x14, 0x07, 0x0B, 0xF7}}));

    // With real-time off the button sends nothing but still waits.
    RealTime(false);
    service_.ClearWire(out_);
    start = Clock::now();
    Button("SpeedButton10")->click();
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(WireOf(out_).empty());
}

// --- failures ---

TEST_F(WindowEditingTest, FailedSendInABulkSendLeavesTheRestUnsentAndHidesTheProgress) {
    // The service fails the long message that follows seven sent ones, once, so the send stops at
    // 7 with the rest unsent.
    service_.FailCall(Call::OutLongMsg, MIDIERR_NOTREADY, 7, 1);
    Button("SpeedButton1")->click();
    EXPECT_EQ(WireOf(out_).size(), 7u);
    EXPECT_FALSE(progress_->isVisible());
    EXPECT_EQ(progress_->Gauge().Progress(), 7);
    ASSERT_EQ(Shown().size(), 1u);
    // The box shows the service's own text for the error code.
    EXPECT_EQ(Shown()[0].text.toStdString(), ServiceText(MIDIERR_NOTREADY));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Error);

    // The window stays usable: the next send goes out whole.
    service_.ClearWire(out_);
    Button("SpeedButton1")->click();
    EXPECT_EQ(WireOf(out_).size(), 17u);
    EXPECT_EQ(Shown().size(), 1u);
}

// The byte is stored before the send, so a failed send leaves the stored 0x4F, and the mode name,
// which comes after a good send, is not shown.
TEST_F(WindowEditingTest, FailedEditKeepsTheByteAndSkipsTheFollowUp) {
    RealTime(true);
    service_.FailCall(Call::OutLongMsg, MIDIERR_NOTREADY, 0, 1);
    Report("snpotlab2", 1);
    EXPECT_EQ(StoredByte(kModeByte), 0x4F);
    // The label shows its number; the mode name would come from the follow-up.
    EXPECT_EQ(Label("snpotlab2")->Caption(), QStringLiteral("1"));
    ASSERT_EQ(Shown().size(), 1u);

    // A Cc panel whose send fails keeps its lists as they were.
    service_.FailCall(Call::OutLongMsg, MIDIERR_NOTREADY, 0, 1);
    // Both the failure and the skipped follow-up leave list 2 enabled, and neither failed send
    // reaches the wire.
    ClickPanel(28);
    EXPECT_TRUE(List("ComboBox2")->isEnabled());
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_TRUE(WireOf(out_).empty());
}

// A failed flash command returns at once, without the pause of more than 200 ms.
TEST_F(WindowEditingTest, FailedFlashCommandSkipsThePause) {
    RealTime(true);
    service_.FailCall(Call::OutLongMsg, MIDIERR_NOTREADY, 0, 1);
    const Clock::time_point start = Clock::now();
    Button("SpeedButton10")->click();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(Shown().size(), 1u);
}

// --- channel dialog ---

TEST_F(WindowEditingTest, ChannelDialogActualOneNewTen) {
    // OK sends the change on the old channel (0) as parameter 0x24, byte 0, with value 9, the new
    // label 10 minus one; then the label and byte 0 follow.
    RealTime(true);
    WhenChannelDialogShows([](TForm10& dialog) {
        EXPECT_EQ(dialog.OldChannel().State(), 1);
        dialog.NewChannel().SetState(10);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    Button("SpeedButton12")->click();
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{{0xF0, 0x70, 0x7D, 0x00, 0x24, 0x00, 0x09, 0xF7}}));
    EXPECT_EQ(MasterLabel(), 10);
    EXPECT_EQ(StoredByte(kChannel), 9);
    EXPECT_FALSE(channel_->isVisible());
}

// Cancel (BitBtn2) and a plain close both send and store nothing; the dialog re-reads the old
// channel from the master label each time but keeps the new channel's 7.
TEST_F(WindowEditingTest, ChannelDialogCancelOrCloseChangesNothingAndKeepsNew) {
    RealTime(true);
    Report("snpotlab4", 4);
    WhenChannelDialogShows([](TForm10& dialog) {
        EXPECT_EQ(dialog.OldChannel().State(), 4);
        dialog.OldChannel().SetState(2);
        dialog.NewChannel().SetState(7);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    Button("SpeedButton12")->click();
    WhenChannelDialogShows([](TForm10& dialog) {
        EXPECT_EQ(dialog.OldChannel().State(), 4);
        EXPECT_EQ(dialog.NewChannel().State(), 7);
        dialog.close();
    });
    Button("SpeedButton12")->click();
    EXPECT_TRUE(WireOf(out_).empty());
    EXPECT_EQ(MasterLabel(), 4);
    EXPECT_EQ(StoredByte(kChannel), 3);
}

// Without real-time, OK still stores byte 0 and sets the label, but sends nothing.
TEST_F(WindowEditingTest, ChannelDialogWithoutRealTimeChangesPresetAndLabelOnly) {
    WhenChannelDialogShows([](TForm10& dialog) {
        dialog.NewChannel().SetState(3);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    Button("SpeedButton12")->click();
    EXPECT_TRUE(WireOf(out_).empty());
    EXPECT_EQ(MasterLabel(), 3);
    EXPECT_EQ(StoredByte(kChannel), 2);
}

// After a failed send byte 0 holds the new channel (12 stores 11), but the master label keeps 1.
TEST_F(WindowEditingTest, ChannelDialogFailedSendKeepsTheLabel) {
    RealTime(true);
    service_.FailCall(Call::OutLongMsg, MIDIERR_NOTREADY, 0, 1);
    WhenChannelDialogShows([](TForm10& dialog) {
        dialog.NewChannel().SetState(12);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    Button("SpeedButton12")->click();
    EXPECT_EQ(StoredByte(kChannel), 11);
    EXPECT_EQ(MasterLabel(), 1);
    EXPECT_EQ(Shown().size(), 1u);
}

// --- patch bay and devices ---

TEST_F(WindowEditingTest, PatchBayMessagesIgnoreRealTimeAndMasterChannel) {
    // Patch-bay messages always go to channel 16 (0xCF program change, 0xBF controller 0x1F),
    // whatever the master label and with real-time off; the input label's value is the program
    // number.
    Report("snpotlab4", 9);
    Report("snpotlab1", 3);
    Report("snpotlab1", 5);
    Find<QCheckBox>("CheckBox1")->click();
    Find<QCheckBox>("CheckBox1")->click();
    // The set-up button sends the current input (5) and the merge state (off).
    Button("SpeedButton5")->click();
    EXPECT_EQ(WireOf(out_), (std::vector<Bytes>{{0xCF, 0x03},
                                                {0xCF, 0x05},
                                                {0xBF, 0x1F, 0x01},
                                                {0xBF, 0x1F, 0x00},
                                                {0xCF, 0x05},
                                                {0xBF, 0x1F, 0x00}}));
}

// A failed program change ends the set-up: the merge controller is not sent either.
TEST_F(WindowEditingTest, SetupStopsAtAFailedProgramChange) {
    service_.FailCall(Call::OutShortMsg, MIDIERR_NOTREADY, 0, 1);
    Button("SpeedButton5")->click();
    EXPECT_TRUE(WireOf(out_).empty());
    EXPECT_EQ(Shown().size(), 1u);
}

// Choosing Out B closes Out A, opens Out B, leaves the input open, sends nothing and restores the
// cursor; the set-up then goes to Out B only.
TEST_F(WindowEditingTest, ChoosingAnotherOutputReopensThePortsAndSendsNothing) {
    Choose("cmbOutput", 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(service_.IsOutputOpen(outB_));
    EXPECT_FALSE(service_.IsOutputOpen(out_));
    EXPECT_TRUE(service_.IsInputOpen(0));
    EXPECT_TRUE(WireOf(outB_).empty());
    Button("SpeedButton5")->click();
    EXPECT_EQ(WireOf(outB_).size(), 2u);
    EXPECT_TRUE(WireOf(out_).empty());

    Choose("cmbInput", 0);
    EXPECT_TRUE(service_.IsOutputOpen(outB_));
}

// --- a long drag ---

TEST_F(WindowEditingTest, ThousandStepDragSendsThousandMessagesAndReleasesEveryCopy) {
    // Every move and the release report a step, so 1000 reports must give 1000 divider messages; y
    // swings between 100 and 51 so the state keeps changing.
    RealTime(true);
    controls::Tsnpotlab* label = Label("snpotlab3");
    constexpr int kSteps = 1000; // 999 moves and the release: each is a reported step
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    int y = 100;
    for (int step = 1; step < kSteps; ++step) {
        y = 100 - (step % 150);
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, y - 3});
    // The state after the release, which the last message and the stored byte must match.
    const int final = label->State();

    const auto wire = WireOf(out_);
    ASSERT_EQ(wire.size(), static_cast<std::size_t>(kSteps));
    for (const Bytes& message : wire) {
        ASSERT_EQ(message[4], 46);
    }
    EXPECT_EQ(wire.back(), Parameter(0, 46, final));
    EXPECT_EQ(StoredByte(kClockDivider), final);
    EXPECT_TRUE(Shown().empty());

    // The window's event loop handles the done notices; then no copy is left.
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    // Pending copies are released only as the event loop handles the service's done notices, so
    // the loop runs for up to 10 s in 20 ms slices until none is pending.
    while (Form().PendingLongMessages() != 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(Form().PendingLongMessages(), 0u);
    EXPECT_EQ(service_.DoneReportsDelivered(), static_cast<std::size_t>(kSteps));
}

// --- the presets kept on disk while the editor runs ---

// Counts the preset file's replacements in the program's directory: each atomic write is one
// rename onto "zelton.par".
class PresetFileWrites {
public:
    // A non-blocking inotify descriptor watching only IN_MOVED_TO in the directory, so only
    // renames into it are seen.
    explicit PresetFileWrites(const QString& directory)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, QFile::encodeName(directory).constData(), IN_MOVED_TO);
    }
    ~PresetFileWrites() { ::close(fd_); }
    PresetFileWrites(const PresetFileWrites&) = delete;
    PresetFileWrites& operator=(const PresetFileWrites&) = delete;

    // Reads all queued events until read returns nothing more, walking records that are each a
    // header plus len name bytes; only those named zelton.par are counted. The count adds up over
    // calls.
    int Count() {
        // Aligned for inotify_event, as each record is read in place through a cast.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name) == "zelton.par") {
                    ++count_;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

// Runs the window's event loop until the preset file holds `value` at `index` of preset 0.
bool PresetFileHolds(const QString& path, std::size_t index, int value) {
    // Each pass reads the whole file and needs 68 bytes (4 presets of 17), so an index into preset
    // 0 is the preset byte itself; between passes the event loop runs 20 ms, for up to 10 s.
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    for (;;) {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (bytes.size() == 68 &&
            static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(index)]) == value) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A long drag is written to zelton.par once, after the drag: no step waits for the disk, and the
// editor keeps running.
TEST_F(WindowEditingTest, ADragIsWrittenToThePresetFileOnceAndNoStepWaitsForTheDisk) {
    // No event loop runs between the SendMouse calls, so a count of 0 right after the release
    // means no step wrote the file; the one rename comes only once the loop runs.
    RealTime(true);
    const QString presets = QDir(programDirectory_.path()).filePath("zelton.par");
    PresetFileWrites writes(programDirectory_.path());
    controls::Tsnpotlab* label = Label("snpotlab3");
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    for (int step = 1; step < 1000; ++step) {
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, 100 - step % 90});
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, 20});
    EXPECT_EQ(writes.Count(), 0) << "a drag step wrote the preset file";
    EXPECT_EQ(WireOf(out_).size(), 1000U);

    EXPECT_TRUE(PresetFileHolds(presets, kClockDivider, label->State()));
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_TRUE(Form().isVisible());
}

// Loading a parameter file is an edit too.
TEST_F(WindowEditingTest, ALoadedParameterFileIsWrittenToThePresetFile) {
    // A 17-byte parameter file of 0x21; loading it must reach preset 0's byte in zelton.par.
    const QString file = QDir(dataDirectory_.path()).filePath("bass.ZN3");
    QFile bass(file);
    ASSERT_TRUE(bass.open(QIODevice::WriteOnly));
    ASSERT_EQ(bass.write(QByteArray(17, '\x21')), 17);
    bass.close();
    dialogs_.answer = file.toStdString();
    Button("SpeedButton8")->click();
    EXPECT_TRUE(PresetFileHolds(QDir(programDirectory_.path()).filePath("zelton.par"),
                                kTriggerDuration, 0x21));
}

// --- parameter files ---

TEST_F(WindowEditingTest, SaveAddsTheExtensionAndKeepsTheFirstBackup) {
    // The answer has no extension, so each save goes to test.ZN3.
    const std::filesystem::path dir = dataDirectory_.path().toStdString();
    dialogs_.answer = dir / "test";
    auto saveWith = [&](int value) {
        store_->SetByte(0, kTriggerThreshold, value);
        Button("SpeedButton17")->click();
    };
    // After three saves the .ZN3 holds 3 while the .BAK still holds 1 from the first save.
    saveWith(1);
    saveWith(2);
    saveWith(3);
    const QString base = QString::fromStdString((dir / "test").string());
    EXPECT_EQ(ReadFile(base + ".ZN3").at(kTriggerThreshold), 3);
    EXPECT_EQ(ReadFile(base + ".BAK").at(kTriggerThreshold), 1);
    ASSERT_EQ(dialogs_.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs_.saveRequests[0].title, "Save ZELTON v3 Parameter File");
    EXPECT_EQ(dialogs_.saveRequests[0].filter,
              "ZLE Parameter File (*.ZN3) |*.ZN3|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs_.saveRequests[0].filterIndex, 1);
    EXPECT_TRUE(dialogs_.saveRequests[0].fileName.empty());
    EXPECT_TRUE(WireOf(out_).empty());
    EXPECT_TRUE(Shown().empty());
}

// A folder named folder.ZN3 stands where the file would go, so the write fails with a File Error
// box.
TEST_F(WindowEditingTest, SaveThatCannotWriteShowsTheFileError) {
    const QString target = dataDirectory_.path() + QStringLiteral("/folder.ZN3");
    ASSERT_TRUE(QDir().mkpath(target));
    dialogs_.answer = target.toStdString();
    Button("SpeedButton17")->click();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, QStringLiteral("Write File Error - Abort Saving"));
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("File Error"));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Error);
}

// With real-time sending on, the loaded preset is shown, then sent whole as a recall sends it:
// on the channel it holds itself.
TEST_F(WindowEditingTest, LoadFillsShowsAndInRealTimeSendsTheCurrentPreset) {
    // The file holds channel 5 in byte 0 and divider 48; everything else is 0.
    RealTime(true);
    Bytes bytes(kPresetSize, 0);
    bytes[kChannel] = 5;
    bytes[kClockDivider] = 48;
    const QString path = dataDirectory_.path() + QStringLiteral("/song.ZN3");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), kPresetSize);
    }
    // Selects preset 1, which is sent with real-time on; the wire is cleared so only the load's
    // messages count.
    Button("spdPar2")->click(); // recall sends preset 1 with real-time on
    service_.ClearWire(out_);
    dialogs_.answer = path.toStdString();
    Button("SpeedButton8")->click();
    // The load fills the current preset (1): channel byte 5 shows as 6, divider 48 selects list
    // item 1, and all 17 bytes go out on channel 5.
    EXPECT_EQ(store_->GetByte(1, kChannel), 5);
    EXPECT_EQ(MasterLabel(), 6);
    EXPECT_EQ(List("ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(dialogs_.openRequests.at(0).title, "Open ZELTON V3 Parameter File");
    std::vector<Bytes> sent;
    for (int i = 0; i < kPresetSize; ++i) {
        sent.push_back(Parameter(5, 35 + i, bytes[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(WireOf(out_), sent);

    // The open dialog keeps the last name, in the folder last used; a folder cannot be read.
    service_.ClearWire(out_);
    // A folder as the answer cannot be read: an error box, nothing sent, and preset 1 unchanged.
    dialogs_.answer = dataDirectory_.path().toStdString();
    Button("SpeedButton8")->click();
    EXPECT_EQ(dialogs_.openRequests.at(1).fileName, "song.ZN3");
    EXPECT_EQ(dialogs_.openRequests.at(1).directory, dataDirectory_.path().toStdString());
    EXPECT_TRUE(WireOf(out_).empty()) << "a file that could not be read sends nothing";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, QStringLiteral("Read File Error - Abort Loading"));
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("File Error"));
    EXPECT_EQ(store_->GetByte(1, kChannel), 5);
}

// A cancelled save and a cancelled open each ask once, then show, send and store nothing.
TEST_F(WindowEditingTest, CancelledFileDialogsDoNothing) {
    dialogs_.answer.reset();
    Button("SpeedButton17")->click();
    Button("SpeedButton8")->click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(dialogs_.saveRequests.size() == 1 && dialogs_.openRequests.size() == 1);
    EXPECT_TRUE(WireOf(out_).empty());
}

} // namespace
} // namespace zelton::editor::test
