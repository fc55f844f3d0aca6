// The program's own start: the first frame waits for no MIDI system. The devices are listed, the
// remembered choices selected, the ports opened and the patch-bay set-up sent right after the
// window's first paint; a port error shows just after the window.

#include "EditorFixture.h"
#include "editor/dialogs/MessagePresenter.h"
#include "midi/PortTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QSettings>
#include <QTest>

namespace zelton::editor::test {
namespace {

const Bytes kSelectInput5 = {0xCF, 0x05};
const Bytes kMergeOn = {0xBF, 0x1F, 0x01};

// Counts the service's calls at the window's first paint.
class PaintWatch final : public QObject {
public:
    PaintWatch(QWidget& window, const midi::VirtualMidiService& service) : service_(service) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            callsAtPaint = service_.Calls().size();
        }
        return false;
    }
    bool painted = false;
    std::size_t callsAtPaint = 0;

private:
    const midi::VirtualMidiService& service_;
};

class StartupAfterFirstPaintTest : public EditorFixture {
protected:
    // Starts as the program does and waits until the MIDI part of the start has run.
    TForm1& StartAndPaint(PaintWatch*& watch) {
        TForm1& form = Start(MidiStart::AfterFirstPaint);
        watch_ = std::make_unique<PaintWatch>(form, service_);
        watch = watch_.get();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.MidiStarted(); }, 5000));
        return form;
    }
    [[nodiscard]] int Selected(const char* list) const {
        return Find<QComboBox>(list)->currentIndex();
    }

private:
    std::unique_ptr<PaintWatch> watch_;
};

TEST_F(StartupAfterFirstPaintTest, TheWindowIsPaintedBeforeAnyDeviceIsListedOrOpened) {
    AddTwoDevicesEach();
    RememberSettings(kSavedSettings); // start-up send on, merge on, input 5, second devices
    TForm1& form = Start(MidiStart::AfterFirstPaint);
    // Before the event loop runs: no MIDI call at all, and the lists wait.
    EXPECT_TRUE(service_.Calls().empty());
    EXPECT_EQ(Find<QComboBox>("cmbInput")->count(), 0);
    EXPECT_FALSE(form.MidiStarted());
    PaintWatch watch(form, service_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.MidiStarted(); }, 5000));
    EXPECT_TRUE(watch.painted);
    EXPECT_EQ(watch.callsAtPaint, 0U) << "the first frame waited for the MIDI service";

    // Then everything as at a start with the window: the remembered choices, the open ports and
    // the patch-bay set-up on the remembered output.
    EXPECT_EQ(Selected("cmbInput"), 1);
    EXPECT_EQ(Selected("cmbOutput"), 1);
    EXPECT_TRUE(service_.IsInputOpen(1));
    EXPECT_TRUE(service_.IsOutputOpen(1));
    EXPECT_EQ(WireOf(1), (std::vector<Bytes>{kSelectInput5, kMergeOn}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(StartupAfterFirstPaintTest, APortErrorShowsJustAfterTheWindow) {
    // An output that cannot be opened: the start-up set-up fails on it with the port's error.
    service_.AddInputDevice("In A");
    service_.AddOutputDevice("Out A", {midi::MMSYSERR_ALLOCATED});
    PaintWatch* watch = nullptr;
    TForm1& form = StartAndPaint(watch);
    EXPECT_TRUE(watch->painted);
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_FALSE(Shown()[0].text.isEmpty());
    EXPECT_EQ(Shown()[0].caption, QStringLiteral("zelton-editor"));
    EXPECT_FALSE(service_.IsOutputOpen(0));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(StartupAfterFirstPaintTest, NoOutputChosenIsSaidJustAfterTheWindow) {
    AddTwoDevicesEach();
    SettingValues values = kSavedSettings;
    values[kSettingMidiOut] = 5; // no such entry
    RememberSettings(values);
    PaintWatch* watch = nullptr;
    TForm1& form = StartAndPaint(watch);
    EXPECT_TRUE(watch->painted);
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown()[0].text, texts::kNoOutputDeviceChosen);
    EXPECT_EQ(Selected("cmbOutput"), -1);
    EXPECT_TRUE(service_.IsInputOpen(1)) << "the input opens all the same";
    EXPECT_EQ(service_.CountCalls(Call::OutShortMsg), 0U) << "no set-up without an output";
    EXPECT_TRUE(form.isVisible());
}

TEST_F(StartupAfterFirstPaintTest, ClosedBeforeTheDevicesWereListedKeepsTheRememberedChoices) {
    AddTwoDevicesEach();
    RememberSettings(kSavedSettings);
    Start(MidiStart::AfterFirstPaint);
    Close(); // before the event loop ran: nothing listed, nothing opened
    QTest::qWait(50);
    EXPECT_EQ(service_.CountCalls(Call::InOpen), 0U);
    EXPECT_EQ(service_.CountCalls(Call::OutOpen), 0U);
    const auto settings = OpenUserSettings();
    const SettingsReading reading = ReadSettings(*settings);
    ASSERT_TRUE(reading.Complete());
    EXPECT_EQ(reading.values[kSettingMidiIn], 1);
    EXPECT_EQ(reading.values[kSettingMidiOut], 1);
}

} // namespace
} // namespace zelton::editor::test
