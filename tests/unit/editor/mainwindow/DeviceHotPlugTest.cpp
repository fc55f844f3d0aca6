// The devices chosen by name and followed as they come and go, over the virtual service: the
// remembered device is the one that gets the presets whatever its place, a device plugged after
// the start is opened without the user, one unplugged closes its port and shows as not connected.

#include "EditorFixture.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/widgets/SpeedButton.h"
#include "midi/PortTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QTest>

namespace zelton::editor::test {
namespace {

const Bytes kSelectInput2 = {0xCF, 0x02};
const Bytes kMergeOff = {0xBF, 0x1F, 0x00};
// The set-up a newly plugged output is expected to receive, compared whole against its wire, so
// the order of the two messages counts and so does the absence of anything else.
const std::vector<Bytes> kSetUp = {kSelectInput2, kMergeOff};
constexpr int kFollowWait = 2000; // ms; the lists follow within a moment

class DeviceHotPlugTest : public EditorFixture {
protected:
    // Only the progress window is released here; channel_ stays until the fixture object itself is
    // destroyed.
    void TearDown() override { progress_.reset(); }

    // Tests that follow devices coming and going start through here rather than Start() alone:
    // both dialogs are built with the form's layout font, parented to the form and attached to it
    // before any device event arrives.
    TForm1& StartWithWindows() {
        TForm1& form = Start();
        progress_ = std::make_unique<TForm2>(form.LayoutFont(), &form);
        channel_ = std::make_unique<TForm10>(form.LayoutFont(), &form);
        form.AttachWindows(*progress_, *channel_);
        return form;
    }
    // Writes a complete settings set with merge 0 and input 2, then the device names. An empty
    // name leaves its key unwritten, so a test can store settings with no name at all. sync()
    // flushes the settings before the editor reads them at start.
    void RememberNames(const QString& input, const QString& output) {
        const auto settings = OpenUserSettings();
        SettingValues values = kSavedSettings;
        values[kSettingKtz2Merge] = 0;
        values[kSettingKtz2Input] = 2;
        ASSERT_TRUE(WriteSettings(*settings, values));
        if (!input.isEmpty()) {
            settings->setValue(kSettingInputName, input);
        }
        if (!output.isEmpty()) {
            settings->setValue(kSettingOutputName, output);
        }
        settings->sync();
    }
    // The displayed text, so a missing device reads with its " (not connected)" suffix.
    [[nodiscard]] QString SelectedText(const char* list) const {
        return Find<QComboBox>(list)->currentText();
    }
    // SpeedButton1 is the tool-bar button that sends the whole preset.
    void SendPreset() { Find<TSpeedButton>("SpeedButton1")->click(); }
    // Counts only eight-byte messages, which leaves out the two- and three-byte set-up messages of
    // kSetUp. A count of 17 is then the preset's own messages, with no set-up mixed in.
    [[nodiscard]] static std::size_t Converter(const std::vector<Bytes>& wire) {
        return static_cast<std::size_t>(
            std::count_if(wire.begin(), wire.end(), [](const Bytes& m) { return m.size() == 8; }));
    }

    std::unique_ptr<TForm2> progress_;
    std::unique_ptr<TForm10> channel_;
};

TEST_F(DeviceHotPlugTest, TheRememberedNameWinsOverItsPlaceWhenTheDevicesCameInAnotherOrder) {
    // Saved when "Out B" was the second device; now it is listed first.
    service_.AddInputDevice("In B");
    // "In B" was added first, so it sits at place 0, which is why input 0 must be open below.
    service_.AddInputDevice("In A");
    const int outB = service_.AddOutputDevice("Out B");
    const int outA = service_.AddOutputDevice("Out A");
    RememberNames("In B", "Out B");
    StartWithWindows();

    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B"));
    EXPECT_EQ(SelectedText("cmbInput"), QStringLiteral("In B"));
    EXPECT_TRUE(service_.IsInputOpen(0));
    SendPreset();
    // All 17 preset messages go to "Out B" at its new place.
    EXPECT_EQ(Converter(WireOf(outB)), 17U);
    EXPECT_TRUE(WireOf(outA).empty()) << "nothing reaches the other device";
    EXPECT_TRUE(Shown().empty());

    // The close keeps the names, and the places as they are now.
    Close();
    const auto settings = OpenUserSettings();
    const SettingsReading reading = ReadSettings(*settings);
    ASSERT_TRUE(reading.Complete());
    // Both remembered devices now sit first, so the places written back are 0 and 0 rather than
    // the saved second places.
    EXPECT_EQ(reading.values[kSettingMidiIn], 0);
    EXPECT_EQ(reading.values[kSettingMidiOut], 0);
    const DeviceNameSettings names = ReadDeviceNames(*settings);
    EXPECT_EQ(names.input, "In B");
    EXPECT_EQ(names.output, "Out B");
}

TEST_F(DeviceHotPlugTest, SettingsWithoutNamesChooseByPlaceAndTheCloseAddsTheNames) {
    AddTwoDevicesEach();
    RememberSettings(kSavedSettings); // second devices, no names
    StartWithWindows();
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B"));
    EXPECT_EQ(SelectedText("cmbInput"), QStringLiteral("In B"));
    // The devices chosen by place have their names written on close, so the next start can follow
    // them by name.
    Close();
    const DeviceNameSettings names = ReadDeviceNames(*OpenUserSettings());
    EXPECT_EQ(names.input, "In B");
    EXPECT_EQ(names.output, "Out B");
}

TEST_F(DeviceHotPlugTest, ADeviceRememberedButAbsentWaitsAndOpensWhenPluggedWithTheSetUp) {
    service_.AddInputDevice("In A");
    const int other = service_.AddOutputDevice("Out A");
    const int zelton = service_.AddOutputDevice("Zelton");
    // Unplugged before the start: the service knows the device, but it is absent when the editor
    // lists its outputs.
    service_.UnplugOutputDevice(zelton);
    RememberNames("In A", "Zelton");
    StartWithWindows();

    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out A", "Zelton (not connected)"}));
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Zelton (not connected)"));
    EXPECT_TRUE(Shown().empty()) << "a device waited for is no error";
    EXPECT_TRUE(service_.IsInputOpen(0)) << "the other side opens all the same";
    // The absent choice is not replaced by the other output at the same place.
    EXPECT_FALSE(service_.IsOutputOpen(other));

    service_.PlugOutputDevice(zelton);
    // The editor reacts to the plug event asynchronously, so this polls for up to kFollowWait ms
    // before anything is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service_.IsOutputOpen(zelton); }, kFollowWait));
    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out A", "Zelton"}));
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Zelton"));
    EXPECT_EQ(WireOf(zelton), kSetUp) << "the patch bay gets its set-up as at start-up";
    // Drops the set-up just checked, so the count below sees only the preset send.
    service_.ClearWire(zelton);
    SendPreset();
    EXPECT_EQ(Converter(WireOf(zelton)), 17U);
    EXPECT_TRUE(WireOf(other).empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DeviceHotPlugTest, WithStartupSendOffAPluggedDeviceGetsNothing) {
    service_.AddInputDevice("In A");
    const int zelton = service_.AddOutputDevice("Zelton");
    service_.UnplugOutputDevice(zelton);
    RememberNames("In A", "Zelton");
    {
        const auto settings = OpenUserSettings();
        // Start-up sending is turned off after RememberNames wrote it on. The block ends the
        // QSettings object before the start, and QSettings writes its changes when destroyed.
        settings->setValue(QString::fromLatin1(kSettingNames[kSettingKtz2Start]), 0);
    }
    StartWithWindows();
    service_.PlugOutputDevice(zelton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service_.IsOutputOpen(zelton); }, kFollowWait));
    EXPECT_TRUE(WireOf(zelton).empty());
}

TEST_F(DeviceHotPlugTest, TheOpenDeviceUnpluggedClosesItsPortTheNextSendFailsOnceAndReplugReopens) {
    AddTwoDevicesEach();
    RememberNames("In B", "Out B");
    StartWithWindows();
    ASSERT_TRUE(service_.IsOutputOpen(1));
    // Discards what the start sent, so only later traffic on output 1 is seen.
    service_.ClearWire(1);

    service_.UnplugOutputDevice(1);
    service_.UnplugInputDevice(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !service_.IsOutputOpen(1) && !service_.IsInputOpen(1); }, kFollowWait));
    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out A", "Out B (not connected)"}));
    EXPECT_EQ(Items("cmbInput"), (QStringList{"In A", "In B (not connected)"}));
    // With its device gone, the editor does not fall back to the output at place 0.
    EXPECT_FALSE(service_.IsOutputOpen(0)) << "never another device";
    EXPECT_TRUE(Shown().empty()) << "going away is shown by the list, not by a box";

    SendPreset();
    ASSERT_EQ(Shown().size(), 1U) << "one box for the whole send";
    EXPECT_EQ(Shown()[0].icon, MessageIcon::Error);
    // The failed send is not redirected to the remaining output.
    EXPECT_TRUE(WireOf(0).empty());

    service_.PlugOutputDevice(1);
    service_.PlugInputDevice(1);
    // The input must be started, not only open, before the replugged device counts as back in use.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service_.IsOutputOpen(1) && service_.IsInputStarted(1); }, kFollowWait));
    // Plugged again, each is listed last.
    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out A", "Out B"}));
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B"));
    service_.ClearWire(1);
    SendPreset();
    EXPECT_EQ(Converter(WireOf(1)), 17U);
    // Still the one box from the failed send: the send after replugging adds none.
    EXPECT_EQ(Shown().size(), 1U);
}

TEST_F(DeviceHotPlugTest, AnotherDeviceComingOrGoingChangesTheListButNotTheChoice) {
    AddTwoDevicesEach();
    RememberNames("In A", "Out B");
    StartWithWindows();
    const int outC = service_.AddOutputDevice("Out C");
    service_.UnplugOutputDevice(outC); // told of; listed without it
    service_.PlugOutputDevice(outC);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Items("cmbOutput").size() == 3; }, kFollowWait));
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B"));
    // Unplugs "Out A", a device that is not the choice.
    service_.UnplugOutputDevice(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Items("cmbOutput").size() == 2; }, kFollowWait));
    // A device that is neither chosen nor remembered leaves the list entirely, unlike a chosen
    // one, which stays with its suffix.
    EXPECT_EQ(Items("cmbOutput"), (QStringList{"Out B", "Out C"}));
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B"));
    EXPECT_TRUE(service_.IsOutputOpen(1));
    // A device merely coming into the list is not opened.
    EXPECT_FALSE(service_.IsOutputOpen(outC));
    EXPECT_EQ(service_.CountCalls(Call::OutClose), 0U) << "the open port was left alone";
}

TEST_F(DeviceHotPlugTest, ANotConnectedDeviceIsRememberedWithoutAPlace) {
    service_.AddInputDevice("In A");
    service_.AddOutputDevice("Out A");
    // "Zelton" is never added, so the output is known by its name alone.
    RememberNames("In A", "Zelton");
    StartWithWindows();
    Close();
    const auto settings = OpenUserSettings();
    EXPECT_EQ(ReadSettings(*settings).values[kSettingMidiOut], -1)
        << "an older version must not take the place for another device";
    EXPECT_EQ(ReadDeviceNames(*settings).output, "Zelton");
}

TEST_F(DeviceHotPlugTest, ANameThatIsNoTextIsNoName) {
    AddTwoDevicesEach();
    // Empty names write no name keys, so the block below can store values that are not usable
    // text.
    RememberNames({}, {});
    {
        const auto settings = OpenUserSettings();
        // An integer for the output name and a 300-character string for the input name. Both are
        // treated as no name, so the second places from kSavedSettings decide.
        settings->setValue(kSettingOutputName, 7);
        settings->setValue(kSettingInputName, QString(300, QChar(u'x')));
    }
    StartWithWindows();
    EXPECT_EQ(SelectedText("cmbOutput"), QStringLiteral("Out B")) << "the place is used";
    EXPECT_EQ(SelectedText("cmbInput"), QStringLiteral("In B"));
    EXPECT_TRUE(Shown().empty());
}

} // namespace
} // namespace zelton::editor::test
