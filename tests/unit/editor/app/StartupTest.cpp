// Program start and end of the main window over the virtual MIDI service: the remembered
// settings, the preset file, the device lists, the ports and the patch-bay start-up send.

#include "EditorFixture.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"
#include "editor/app/Program.h"
#include "editor/app/TerminationSignals.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/storage/PresetFileLock.h"
#include "editor/widgets/SpeedButton.h"
#include "midi/PortTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton::editor::test {
namespace {

using controls::Tsnpotlab;
using controls::TTogglePanel;

// The first message carries the chosen input in its second byte: 2 at a first start, and 5 or 7 in
// later tests from the settings. The merge messages differ only in their last byte, 0 or 1, as
// CheckBox1 is off or on.
const Bytes kSelectInput2 = {0xCF, 0x02};
const Bytes kMergeOff = {0xBF, 0x1F, 0x00};
const Bytes kMergeOn = {0xBF, 0x1F, 0x01};

class StartupTest : public EditorFixture {
protected:
    // currentIndex is -1 when nothing is selected, and several tests expect exactly that.
    [[nodiscard]] int Selected(const char* list) const {
        return Find<QComboBox>(list)->currentIndex();
    }
    [[nodiscard]] bool Checked(const char* box) const {
        return Find<QAbstractButton>(box)->isChecked();
    }
    [[nodiscard]] std::size_t Count(Call call) const { return service_.CountCalls(call); }
};

TEST_F(StartupTest, FirstStartShowsTheStartPresetAndSendsOnlyThePatchBaySetUp) {
    AddTwoDevicesEach();
    TForm1& form = Start();

    // With no settings file, the window keeps its layout position and defaults: CheckBox38 and
    // CheckBox1 off, CheckBox2 on, snpotlab1 at 2, the first device on each side, and
    // RadioButton2.
    EXPECT_EQ(form.pos(), QPoint(71, 108));
    EXPECT_FALSE(Checked("CheckBox38"));
    EXPECT_FALSE(Checked("CheckBox1"));
    EXPECT_TRUE(Checked("CheckBox2"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab1")->State(), 2);
    EXPECT_EQ(Items("cmbInput"), (QStringList{"In A", "In B"}));
    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out A", "Out B"}));
    EXPECT_EQ(Selected("cmbInput"), 0);
    EXPECT_EQ(Selected("cmbOutput"), 0);
    EXPECT_TRUE(Checked("RadioButton2"));
    EXPECT_FALSE(Checked("RadioButton1"));
    // The limits of the firmware chosen, the PIC 16F876, as at any later start.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab2")->Max(), 2);
    EXPECT_FALSE(Find<TTogglePanel>("Panel15")->isVisible());
    // Preset 0 is shown, the start preset the store holds: the note by its name.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab6")->Caption(), QStringLiteral("C -1"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab2")->Caption(), QStringLiteral("Mono"));
    // Starting writes no preset file. Only closing does, as the closing tests show.
    EXPECT_FALSE(QFileInfo::exists(form.PresetFilePath()));

    EXPECT_TRUE(service_.IsInputOpen(0));
    EXPECT_TRUE(service_.IsInputStarted(0));
    EXPECT_TRUE(service_.IsOutputOpen(0));
    // The first output gets only the set-up: input 2, then merge off, matching the unchecked
    // CheckBox1. The second output gets nothing.
    EXPECT_EQ(WireOf(0), (std::vector<Bytes>{kSelectInput2, kMergeOff}));
    EXPECT_TRUE(WireOf(1).empty());
    EXPECT_EQ(Count(Call::OutLongMsg), 0U) << "nothing goes to the converter at start";
    EXPECT_TRUE(Shown().empty());

    // The set-up goes out once both ports are open.
    const std::vector<Call> order = service_.CallSequence();
    const auto outOpen = std::find(order.begin(), order.end(), Call::OutOpen);
    const auto inStart = std::find(order.begin(), order.end(), Call::InStart);
    const auto firstShort = std::find(order.begin(), order.end(), Call::OutShortMsg);
    ASSERT_NE(firstShort, order.end());
    // Iterators into one sequence compare by position, so these checks fix the order: input
    // started, then output opened, then the first short message. A call that is missing gives
    // end() and fails the comparison.
    EXPECT_LT(inStart, outOpen);
    EXPECT_LT(outOpen, firstShort);
    // Exactly two short messages go out, the two of the set-up and nothing else.
    EXPECT_EQ(Count(Call::OutShortMsg), 2U);
}

TEST_F(StartupTest, SavedSettingsAreAllRestoredAndMergeReachesThePatchBayOnlyByTheStartupSend) {
    AddTwoDevicesEach();
    RememberSettings(kSavedSettings); // merge on, start-up send on, input 5, second devices, PIC 18
    TForm1& form = Start();

    EXPECT_EQ(form.pos(), QPoint(200, 150));
    EXPECT_TRUE(Checked("CheckBox38"));
    EXPECT_TRUE(Checked("CheckBox1"));
    EXPECT_TRUE(Checked("CheckBox2"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab1")->State(), 5);
    EXPECT_EQ(Selected("cmbInput"), 1);
    EXPECT_EQ(Selected("cmbOutput"), 1);
    EXPECT_TRUE(Checked("RadioButton1"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab2")->Max(), 4);
    // The last setting at 1 selects RadioButton1, which raises snpotlab2's maximum to 4 and shows
    // Panel15.
    EXPECT_TRUE(Find<TTogglePanel>("Panel15")->isVisible());

    EXPECT_TRUE(service_.IsInputOpen(1));
    EXPECT_FALSE(service_.IsInputOpen(0));
    EXPECT_TRUE(service_.IsOutputOpen(1));
    // The set-up goes to the remembered second output and carries input 5 and merge on, from the
    // restored snpotlab1 and CheckBox1.
    EXPECT_EQ(WireOf(1), (std::vector<Bytes>{{0xCF, 0x05}, kMergeOn}));
    EXPECT_TRUE(WireOf(0).empty());
    EXPECT_EQ(Count(Call::OutShortMsg), 2U) << "restoring the merge box sends nothing itself";
    EXPECT_TRUE(Shown().empty());
}

TEST_F(StartupTest, CompleteSettingsWithThePic16ApplyItsLimits) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    // Only the firmware value changes. A complete reading with 0 gives the PIC 16 limits, the same
    // as a first start.
    values[kSettingFirmware] = 0;
    RememberSettings(values);
    Start();
    EXPECT_TRUE(Checked("RadioButton2"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab2")->Max(), 2);
    EXPECT_FALSE(Find<TTogglePanel>("Panel15")->isVisible());
}

TEST_F(StartupTest, StartupSendOffSendsNothingToThePatchBay) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    // With this value at 0, CheckBox2 is left unchecked. The output still opens, but no short
    // message is sent.
    values[kSettingKtz2Start] = 0;
    RememberSettings(values);
    Start();
    EXPECT_FALSE(Checked("CheckBox2"));
    EXPECT_TRUE(service_.IsOutputOpen(1));
    EXPECT_TRUE(WireOf(1).empty());
    EXPECT_EQ(Count(Call::OutShortMsg), 0U);
}

// An input that is not chosen is no input: a remembered place without an entry leaves it closed
// without a word, and the output opens on its own and gets the patch-bay set-up.
TEST_F(StartupTest, ARememberedInputWithoutAnEntryIsNoInputAndTheOutputOpensAlone) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    // Index 5 is beyond the two inputs, so the list keeps no selection. The input then counts as
    // not chosen: nothing is opened and no box appears.
    values[kSettingMidiIn] = 5;
    RememberSettings(values);
    TForm1& form = Start();

    EXPECT_EQ(Selected("cmbInput"), -1);
    // gtest evaluates a streamed message only when the check fails, so front() is reached only
    // when the list is not empty.
    EXPECT_TRUE(Shown().empty()) << Shown().front().text.toStdString();
    EXPECT_EQ(Count(Call::InOpen), 0U);
    EXPECT_TRUE(service_.IsOutputOpen(1));
    // The output is opened on its own and still gets the full set-up with the remembered input 5.
    EXPECT_EQ(WireOf(1), (std::vector<Bytes>{{0xCF, 0x05}, kMergeOn}));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Selected("cmbOutput"), 1);
    EXPECT_TRUE(Checked("RadioButton1"));
}

// After a start without MIDI nothing is chosen on either side. The start says in words that no
// output is chosen; picking the output alone then opens it and sends, with no box.
TEST_F(StartupTest, NothingChosenIsSaidInWordsAndPickingTheOutputAloneOpensIt) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    // Both indexes at -1 give one warning, about the output only. The unchosen input says nothing.
    values[kSettingMidiIn] = -1;
    values[kSettingMidiOut] = -1;
    RememberSettings(values);
    Start();
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].text, texts::kNoOutputDeviceChosen);
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("No MIDI !!!"));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(Count(Call::OutOpen), 0U);
    EXPECT_EQ(Count(Call::OutShortMsg), 0U) << "no set-up without an output";

    auto* output = Find<QComboBox>("cmbOutput");
    output->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice. The
    // test emits it to run the window's handler as a real pick would.
    emit output->activated(1);
    EXPECT_EQ(Shown().size(), 1U) << Shown().back().text.toStdString();
    EXPECT_TRUE(service_.IsOutputOpen(1));
    EXPECT_EQ(Count(Call::InOpen), 0U);
    // SpeedButton1 sends the shown preset over the output opened by that pick. The wire then holds
    // kPresetSize messages, and no further box appears.
    Find<TSpeedButton>("SpeedButton1")->click();
    EXPECT_EQ(WireOf(1).size(), static_cast<std::size_t>(kPresetSize));
    EXPECT_EQ(Shown().size(), 1U) << Shown().back().text.toStdString();
}

TEST_F(StartupTest, NoMidiDeviceAtAllStillOpensTheEditor) {
    TForm1& form = Start();
    // With no devices, each list holds one placeholder entry, yet nothing is selected.
    EXPECT_EQ(Items("cmbInput"), QStringList{"No MIDI Input Device"});
    EXPECT_EQ(Items("cmbOutput"), QStringList{"No MIDI Output Device"});
    EXPECT_EQ(Selected("cmbInput"), -1);
    EXPECT_EQ(Selected("cmbOutput"), -1);
    EXPECT_TRUE(form.isVisible());
    // Only the output side reports, in words: there is nothing to send to.
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].text, texts::kNoOutputDeviceListed);
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("No MIDI !!!"));
    // The text says that no output is listed. It must not claim that a driver is not installed.
    EXPECT_FALSE(Shown()[0].text.contains(QStringLiteral("not installed")));
    // Picking the only entry, which names no device, opens nothing and names no device either.
    auto* output = Find<QComboBox>("cmbOutput");
    // Picking the placeholder must not be taken as device 0 of the service, so no output opens.
    output->setCurrentIndex(0);
    emit output->activated(0);
    for (const Message& shown : Shown()) {
        EXPECT_FALSE(shown.text.contains(QStringLiteral("not installed")))
            << shown.text.toStdString();
    }
    EXPECT_EQ(Count(Call::OutOpen), 0U);
}

TEST_F(StartupTest, WithoutAnyInputDeviceTheOutputStillOpensAndSends) {
    service_.AddOutputDevice("Out A");
    Start();
    EXPECT_EQ(Items("cmbInput"), QStringList{"No MIDI Input Device"});
    EXPECT_EQ(Selected("cmbInput"), -1);
    EXPECT_TRUE(Shown().empty()) << Shown().front().text.toStdString();
    EXPECT_TRUE(service_.IsOutputOpen(0));
    EXPECT_EQ(Count(Call::InOpen), 0U);
    // Without any input, the set-up still goes out unchanged, with input 2 and merge off.
    EXPECT_EQ(WireOf(0), (std::vector<Bytes>{kSelectInput2, kMergeOff}));
}

TEST_F(StartupTest, OutputThatCannotOpenMakesTheStartupSendFailWithThePortError) {
    service_.AddInputDevice("In A");
    // Opening this output fails with MMSYSERR_ALLOCATED. This gives one box under the program's
    // caption, and the window still shows.
    service_.AddOutputDevice("Out A", {midi::MMSYSERR_ALLOCATED});
    TForm1& form = Start();
    EXPECT_FALSE(service_.IsOutputOpen(0));
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_FALSE(Shown()[0].text.isEmpty());
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("zelton-editor"));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(StartupTest, DeviceListingErrorIsReportedAndStartUpGoesOn) {
    AddTwoDevicesEach();
    // With this failure set up, the first output is listed and the second is not. The entry
    // appended before the failure stays, and the input list is unaffected.
    service_.FailCall(Call::OutGetDevCaps, midi::MMSYSERR_NODRIVER, 1);
    Start();
    EXPECT_EQ(Items("cmbInput"), (QStringList{"In A", "In B"}));
    EXPECT_EQ(Items("cmbOutput"), QStringList{"Out A"}) << "what was appended so far stays";
    ASSERT_GE(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].text, QStringLiteral("Error MIDI devices detection "));
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("No MIDI !!!"));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Error);
}

TEST_F(StartupTest, SettingsStopAtATextValue) {
    AddTwoDevicesEach();
    // The third value, "yes", is not a number, so reading stops there. The position is applied,
    // and everything from CheckBox38 on keeps its first-start state.
    RememberSettingsText({"300", "200", "yes", "1", "0", "6", "1", "1", "1"});
    TForm1& form = Start();
    EXPECT_EQ(form.pos(), QPoint(300, 200));
    EXPECT_FALSE(Checked("CheckBox38"));
    EXPECT_FALSE(Checked("CheckBox1"));
    EXPECT_TRUE(Checked("CheckBox2"));
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab1")->State(), 2);
    EXPECT_EQ(Selected("cmbInput"), 0);
    EXPECT_EQ(Selected("cmbOutput"), 0);
    EXPECT_TRUE(Checked("RadioButton2"));
    // A reading that stopped part-way applies no firmware limits: the layout's maximum and a
    // visible Panel15 remain.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab2")->Max(), 4);
    EXPECT_TRUE(Find<TTogglePanel>("Panel15")->isVisible());
    EXPECT_EQ(WireOf(0), (std::vector<Bytes>{kSelectInput2, kMergeOff}));
}

TEST_F(StartupTest, IndexWithoutAnEntryLeavesTheListWithoutSelection) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    values[kSettingMidiIn] = -1;
    // Index 2 is one past the two outputs, so that list is also left without a selection.
    values[kSettingMidiOut] = 2;
    RememberSettings(values);
    Start();
    EXPECT_EQ(Selected("cmbInput"), -1);
    EXPECT_EQ(Selected("cmbOutput"), -1);
}

TEST_F(StartupTest, PresetFileIsReadAndPresetZeroShownWithoutSendingIt) {
    AddTwoDevicesEach();
    // The 68 bytes are four presets of 17. In each preset, byte 0 is the preset number plus 2,
    // byte 1 is 60 and byte 12 is 5.
    Bytes file(68, 0);
    for (int preset = 0; preset < 4; ++preset) {
        file[static_cast<std::size_t>(preset * 17 + 0)] = static_cast<std::uint8_t>(preset + 2);
        file[static_cast<std::size_t>(preset * 17 + 1)] = 60;
        file[static_cast<std::size_t>(preset * 17 + 12)] = 5;
    }
    WritePresetFile(programDirectory_.path(), file);
    Start();
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab4")->State(), 3); // byte 0 of preset 0, plus 1
    // Byte 1 of preset 0, which is 60, is shown by note name as C 3.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab6")->Caption(), QStringLiteral("C 3"));
    // Preset 3 is loaded into the store too, though only preset 0 is shown.
    EXPECT_EQ(store_->GetByte(3, 0), 5);
    // Reading the presets sends none of them to the converter.
    EXPECT_EQ(Count(Call::OutLongMsg), 0U);
}

TEST_F(StartupTest, ShortPresetFileFillsWhatItHoldsAndPresetZeroIsShown) {
    AddTwoDevicesEach();
    // Five bytes fill only the start of preset 0. Byte 5 onward keeps the start preset's values.
    WritePresetFile(programDirectory_.path(), {7, 30, 1, 2, 3});
    Start();
    EXPECT_EQ(store_->GetByte(0, 0), 7);
    EXPECT_EQ(store_->GetByte(0, 4), 3);
    EXPECT_EQ(store_->GetByte(0, 5), kStartPreset[5]);
    // 8 is byte 0, which is 7, plus one, as in the test above.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab4")->State(), 8);
    EXPECT_EQ(Find<QComboBox>("ComboBox3")->currentIndex(), 3);
}

TEST_F(StartupTest, ClosingWritesThePresetFileAndTheSettingsAndClosesThePorts) {
    AddTwoDevicesEach();
    TForm1& form = Start();
    store_->SetByte(2, 11, 96);
    form.move(333, 222);
    Find<QCheckBox>("CheckBox38")->setChecked(true);
    // Clearing the selection leaves index -1, which is what the output setting stores.
    Find<QComboBox>("cmbOutput")->setCurrentIndex(-1);
    Close();

    const Bytes written = ReadFile(QDir(programDirectory_.path()).filePath("zelton.par"));
    // The whole store is written, 4 presets of 17 bytes, including the byte changed after start.
    ASSERT_EQ(written.size(), 68U);
    for (int preset = 0; preset < 4; ++preset) {
        for (int i = 0; i < 17; ++i) {
            EXPECT_EQ(written[static_cast<std::size_t>(preset * 17 + i)],
                      store_->GetByte(preset, i));
        }
    }
    EXPECT_EQ(written[2 * 17 + 11], 96);

    const auto settings = OpenUserSettings();
    const SettingsReading reading = ReadSettings(*settings);
    ASSERT_TRUE(reading.Complete());
    // In setting order the values are: position, CheckBox38, CheckBox1, CheckBox2, snpotlab1,
    // input, output, and firmware (0 for the first start's PIC 16).
    EXPECT_EQ(reading.values, (SettingValues{333, 222, 1, 0, 1, 2, 0, -1, 0}));

    EXPECT_FALSE(service_.IsInputOpen(0));
    EXPECT_FALSE(service_.IsOutputOpen(0));
}

TEST_F(StartupTest, SettingsWrittenAtCloseAreRestoredAtTheNextStart) {
    AddTwoDevicesEach();
    Start();
    Find<QCheckBox>("CheckBox1")->setChecked(true);
    Find<Tsnpotlab>("snpotlab1")->SetState(7);
    Find<QRadioButton>("RadioButton1")->setChecked(true);
    Find<QComboBox>("cmbInput")->setCurrentIndex(1);
    Close();
    // The wire is cleared between the two starts, so only the second start's set-up is read.
    service_.ClearWire(0);
    service_.ClearWire(1);

    Start();
    EXPECT_TRUE(Checked("CheckBox1"));
    EXPECT_TRUE(Checked("RadioButton1"));
    EXPECT_EQ(Selected("cmbInput"), 1);
    // The new set-up goes to output 0, still selected, and carries the restored input 7 and merge
    // on from CheckBox1.
    EXPECT_EQ(WireOf(0), (std::vector<Bytes>{{0xCF, 0x07}, kMergeOn}));
}

TEST_F(StartupTest, ProgramDirectoryThatCannotTakeFilesUsesTheUserDataDirectory) {
    AddTwoDevicesEach();
    const QString data = QDir(dataDirectory_.path()).filePath(QStringLiteral("Tessaron/editor"));
    // The program directory does not exist, so both the read at start and the write at close must
    // use the data path.
    paths_ = {QDir(programDirectory_.path()).filePath(QStringLiteral("missing")), data};
    QDir().mkpath(data);
    Bytes file(68, 0);
    file[0] = 9;
    WritePresetFile(data, file);
    TForm1& form = Start();
    EXPECT_EQ(form.PresetFilePath(), QDir(data).filePath("zelton.par"));
    // 10 is byte 0, which is 9, plus one, which shows that the data-directory copy was read.
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab4")->State(), 10);

    store_->SetByte(1, 1, 77);
    Close();
    const Bytes written = ReadFile(QDir(data).filePath("zelton.par"));
    ASSERT_EQ(written.size(), 68U);
    EXPECT_EQ(written[17 + 1], 77);
}

TEST_F(StartupTest, UserDataDirectoryIsCreatedWhenThePresetsFirstGoThere) {
    AddTwoDevicesEach();
    const QString data = QDir(dataDirectory_.path()).filePath(QStringLiteral("not/yet/there"));
    // Closing must create the missing nested data directory in order to write the 68-byte file.
    paths_ = {QDir(programDirectory_.path()).filePath(QStringLiteral("missing")), data};
    Start();
    Close();
    EXPECT_EQ(ReadFile(QDir(data).filePath("zelton.par")).size(), 68U);
}

// The per-user copy, once there, is the one a start reads: it is where edits went when the copy
// beside the program could not take them.
TEST_F(StartupTest, TheUserCopyIsReadWhenBothCopiesExist) {
    AddTwoDevicesEach();
    Bytes beside(68, 0);
    beside[0] = 3;
    WritePresetFile(programDirectory_.path(), beside);
    Bytes user(68, 0);
    user[0] = 9;
    // paths_ names dataDirectory_ itself as the data directory here.
    WritePresetFile(dataDirectory_.path(), user);
    Start();
    EXPECT_EQ(Find<Tsnpotlab>("snpotlab4")->State(), 10);
    store_->SetByte(0, 1, 44);
    Close();
    EXPECT_EQ(ReadFile(QDir(dataDirectory_.path()).filePath("zelton.par"))[1], 44);
    // The copy beside the program stays exactly as it was written.
    EXPECT_EQ(ReadFile(QDir(programDirectory_.path()).filePath("zelton.par")), beside);
}

// A settings file that is a FIFO would hang QSettings: it counts as missing, and stays a FIFO.
TEST_F(StartupTest, ASettingsFileThatIsAFifoIsTakenAsMissingAndNotReplaced) {
    AddTwoDevicesEach();
    const QString settings = OpenUserSettings()->fileName();
    // Any settings file there is removed and its directory created, so that the FIFO takes the
    // settings file's place.
    QFile::remove(settings);
    QDir().mkpath(QFileInfo(settings).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0644), 0);
    TForm1& form = Start();
    EXPECT_EQ(form.pos(), QPoint(71, 108));
    EXPECT_TRUE(Checked("CheckBox2"));
    // The start behaves as a first start: layout position, CheckBox2 on, and the default set-up.
    EXPECT_EQ(WireOf(0), (std::vector<Bytes>{kSelectInput2, kMergeOff}));
    Close();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    // Closing still writes the presets while leaving the FIFO alone.
    EXPECT_EQ(ReadFile(QDir(programDirectory_.path()).filePath("zelton.par")).size(), 68U);
    QFile::remove(settings);
}

TEST_F(StartupTest, ChoosingAnotherDeviceReopensBothPortsUnderTheBusyCursorAndSendsNothing) {
    AddTwoDevicesEach();
    Start();
    // The calls made by the start are cleared, so the order checks see only the reopening.
    service_.ClearCalls();
    auto* output = Find<QComboBox>("cmbOutput");
    output->setCurrentIndex(1);
    emit output->activated(1);

    EXPECT_TRUE(service_.IsOutputOpen(1));
    EXPECT_FALSE(service_.IsOutputOpen(0));
    EXPECT_TRUE(service_.IsInputOpen(0));
    EXPECT_EQ(Count(Call::OutShortMsg), 0U);
    // No override cursor remains, so the busy cursor set for the switch was taken down again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Shown().empty());

    const std::vector<Call> order = service_.CallSequence();
    const auto inClose = std::find(order.begin(), order.end(), Call::InClose);
    const auto outClose = std::find(order.begin(), order.end(), Call::OutClose);
    const auto inOpen = std::find(order.begin(), order.end(), Call::InOpen);
    const auto outOpen = std::find(order.begin(), order.end(), Call::OutOpen);
    // Both ports close, input first, before both open again, input first.
    EXPECT_LT(inClose, outClose);
    EXPECT_LT(outClose, inOpen);
    EXPECT_LT(inOpen, outOpen);
    EXPECT_NE(outOpen, order.end());
}

TEST_F(StartupTest, PresetsAndSettingsAreWrittenBeforeThePortsCloseEvenWhenClosingFails) {
    AddTwoDevicesEach();
    TForm1& form = Start();
    // Closing the input fails. The presets and settings must already be on disk, and a single
    // error box reports the failure.
    service_.FailCall(Call::InClose, midi::MMSYSERR_ERROR);
    Close();
    EXPECT_FALSE(form.isVisible()) << "the window closes all the same";
    EXPECT_EQ(ReadFile(QDir(programDirectory_.path()).filePath("zelton.par")).size(), 68U);
    const auto settings = OpenUserSettings();
    EXPECT_TRUE(ReadSettings(*settings).Complete());
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("zelton-editor"));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Error);
}

TEST_F(StartupTest, AWindowThatCannotCreateItsInputPortEndsTheProgramWithTheError) {
    service_.AddInputDevice("In A");
    service_.AddOutputDevice("Out A");
    // RunEditor runs the program's whole start, not just the window. The input device query fails,
    // and the run ends with EXIT_FAILURE after one box, with no output opened.
    service_.FailCall(Call::InGetDevCaps, midi::MMSYSERR_NODRIVER);
    store_ = std::make_unique<TsnParam>();
    EXPECT_EQ(RunEditor(*store_, service_, paths_), EXIT_FAILURE);
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("zelton-editor"));
    EXPECT_FALSE(Shown()[0].text.isEmpty());
    EXPECT_FALSE(service_.IsOutputOpen(0));
}

// A second editor on the same presets says so and ends before it opens, applies or writes
// anything.
TEST_F(StartupTest, ASecondEditorOnTheSamePresetsSaysSoAndTouchesNothing) {
    AddTwoDevicesEach();
    WritePresetFile(programDirectory_.path(), Bytes(68, 7));
    // first holds the lock on the preset file, as another editor would, for the rest of the test.
    const PresetFileLock first(QDir(programDirectory_.path()).filePath("zelton.par"));
    ASSERT_EQ(first.Result(), PresetFileLock::Outcome::Locked);
    store_ = std::make_unique<TsnParam>();
    EXPECT_EQ(RunEditor(*store_, service_, paths_), EXIT_FAILURE);
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].text,
              PresetsInUseText(QDir(programDirectory_.path()).filePath("zelton.par")));
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("zelton-editor"));
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(service_.CallSequence().empty()) << "the second editor used the MIDI service";
    // No settings file appears, so nothing was written.
    EXPECT_FALSE(QFileInfo::exists(UserSettingsFile()));
    // The store still holds the start preset, so the file's bytes of 7 were never read.
    EXPECT_EQ(store_->Preset(0), kStartPreset) << "the second editor read the presets";
}

// A logout through the session manager: Qt asks the application to commit its data (the very call
// its platform session manager makes), and the editor closes as after its close box.
TEST_F(StartupTest, TheSessionManagersRequestRunsTheSameCloseAsTheCloseBox) {
    AddTwoDevicesEach();
    store_ = std::make_unique<TsnParam>();
    bool closedAtOnce = false;
    // A zero-delay single shot fires from the event loop that RunEditor starts, so this runs while
    // the editor is up.
    QTimer::singleShot(0, [this, &closedAtOnce] {
        store_->SetByte(1, 3, 42);
        // This is the call a platform session manager makes. The window must have closed by the
        // time it returns, and HasClosed records that.
        QGuiApplicationPrivate::instance()->commitData();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<TForm1*>(window)) {
                closedAtOnce = form->HasClosed();
                form->close(); // ends the test's loop whatever happened
            }
        }
    });
    EXPECT_EQ(RunEditor(*store_, service_, paths_), EXIT_SUCCESS);
    EXPECT_TRUE(closedAtOnce) << "the request did not close the window";
    const Bytes written = ReadFile(QDir(programDirectory_.path()).filePath("zelton.par"));
    ASSERT_EQ(written.size(), 68U);
    EXPECT_EQ(written[17 + 3], 42);
    const auto settings = OpenUserSettings();
    EXPECT_TRUE(ReadSettings(*settings).Complete());
    EXPECT_FALSE(service_.IsOutputOpen(0));
    EXPECT_FALSE(service_.IsInputOpen(0));
    EXPECT_TRUE(Shown().empty());
}

// The self-pipe: a signal raised on this thread reaches the close through the event loop, not
// inside the handler.
TEST(TerminationSignals, APoliteSignalRunsTheCloseFromTheEventLoop) {
    // Each signal is raised on this thread in turn. The handler may only wake the event loop, so
    // the counter must still be 0 right after raise.
    for (const int signal : TerminationSignals::kSignals) {
        int closes = 0;
        const TerminationSignals politeEnd([&closes] { ++closes; });
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(closes, 0) << "the close ran inside the signal handler";
        // Events are processed for up to ten seconds, until the close has run. Each signal must
        // cause exactly one close.
        const QDeadlineTimer deadline(std::chrono::seconds(10));
        while (closes == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(closes, 1) << "signal " << signal;
    }
}

TEST(Program, StoreThatCannotBeCreatedIsReportedAsTheFatalAllocationError) {
    RecordedMessages messages;
    // ReportNoPresetStore shows the fatal allocation box and returns failure without needing a
    // store.
    EXPECT_EQ(ReportNoPresetStore(), EXIT_FAILURE);
    ASSERT_EQ(messages.shown().size(), 1U);
    const Message& shown = messages.shown().front();
    EXPECT_EQ(shown.text, QStringLiteral("Alloc Memory Parametres"));
    EXPECT_EQ(shown.caption, QStringLiteral("Fatal Error"));
    EXPECT_EQ(shown.icon, MessageIcon::None);
    EXPECT_EQ(shown.buttons, MessageButtons::OkCancel);
    // In a normal run, CreatePresetStore does return a store.
    EXPECT_NE(CreatePresetStore(), nullptr);
}

} // namespace
} // namespace zelton::editor::test
