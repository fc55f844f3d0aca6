// The editing operations over the real output port and the virtual MIDI service: the bytes a
// device sees, the pacing of a bulk send, a failing device, and the release of every long-message
// copy after a long drag.
#include "EventLog.h"
#include "editor/devices/MidiOutputPort.h"
#include "editor/editing/ChannelChange.h"
#include "editor/editing/PatchBay.h"
#include "editor/editing/PresetEditor.h"
#include "editor/editing/PresetTransfer.h"
#include "midi/MidiOutput.h"
#include "midi/virtual/VirtualMidiService.h"
#include "preset/ClockPresets.h"
#include "preset/TsnParam.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <array>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

using midi::VirtualMidiService;
using test::Bytes;
using test::Parameter;
using Clock = std::chrono::steady_clock;

// Records when each message is handed to the port, the moment the editor's pacing controls.
class HandOverTimes final : public OutputPort {
public:
    explicit HandOverTimes(OutputPort& port) : port_(port) {}
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        port_.PutShort(status, data1, data2);
        times.push_back(Clock::now());
    }
    void PutLong(const std::uint8_t* bytes, std::uint16_t length) override {
        port_.PutLong(bytes, length);
        times.push_back(Clock::now());
    }
    void Pause(int milliseconds) override { port_.Pause(milliseconds); }
    void AwaitSent() override { port_.AwaitSent(); }
    std::vector<Clock::time_point> times;

private:
    OutputPort& port_;
};

class NoProgress final : public BulkSendProgress {
public:
    void Show(int) override { visible = true; }
    void Advance(int sent) override { progress = sent; }
    void Hide() override { visible = false; }
    bool visible = false;
    int progress = 0;
};

// Handles the port's done notices as the window's event loop does, until every copy is
// released or the timeout passes.
bool ReleaseAllCopies(midi::TMidiOutput& output) {
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    while (output.PendingLongMessages() != 0) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class EditingOnPortTest : public ::testing::Test {
protected:
    EditingOnPortTest() {
        device = service.AddOutputDevice("Zelton MIDI");
        output.SetProductName("Zelton MIDI");
        EXPECT_TRUE(output.Open());
    }
    ~EditingOnPortTest() override {
        (void)ReleaseAllCopies(output);
        service.ClearFailures();
    }

    [[nodiscard]] std::vector<Bytes> Wire(std::size_t count) {
        EXPECT_TRUE(service.WaitForWire(device, count));
        EXPECT_TRUE(service.WaitIdle());
        return service.WireMessages(device);
    }

    std::string ServiceText(midi::MMRESULT code) {
        std::array<char, 256> text{};
        service.midiOutGetErrorText(code, text.data(), static_cast<std::uint32_t>(text.size()));
        return text.data();
    }

    VirtualMidiService service; // outlives the port
    int device = 0;
    midi::TMidiOutput output{service};
    MidiOutputPort port{output};
    HandOverTimes timed{port};
    bool realTime = true;
    MessageSender sender{timed, [this] { return realTime; }};
    TsnParam store;
    int current = 0;
    int masterLabel = 1;
    WindowReadings window{[this] { return current; }, [this] { return masterLabel - 1; }};
    PresetEditor editor{store, sender, window};
    NoProgress progress;
};

TEST_F(EditingOnPortTest, WorkedBytesReachTheDevice) {
    editor.EditByte(kClockDivider, *DividerForClockPreset(0)); // "  1 Bpm "
    masterLabel = 3;
    PresetTransfer(store, sender, window, progress, [](int) {}).WriteToFlash();
    masterLabel = 1;
    struct NewChannel10 final : ChannelDialog {
        std::optional<ChannelChoice> Ask(int actual) override { return ChannelChoice{actual, 10}; }
    } dialog;
    ChannelChange(store, sender, window).Run(dialog, masterLabel, [&](int s) { masterLabel = s; });
    // Long messages reach the wire from the service's thread, short ones at once: let the long
    // ones through first so the order on the wire is the order of the sends.
    ASSERT_TRUE(service.WaitForWire(device, 3));
    PatchBay patchBay(sender);
    patchBay.SelectInput(2);
    patchBay.SwitchMerge(true);

    EXPECT_EQ(Wire(5), (std::vector<Bytes>{{0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x06, 0x00, 0xF7},
                                           {0xF0, 0x70, 0x7D, 0x02, 0x14, 0x07, 0x0B, 0xF7},
                                           {0xF0, 0x70, 0x7D, 0x00, 0x24, 0x00, 0x09, 0xF7},
                                           {0xCF, 0x02},
                                           {0xBF, 0x1F, 0x01}}));
    EXPECT_EQ(masterLabel, 10);
    EXPECT_EQ(store.GetByte(current, kChannel), 9);
}

TEST_F(EditingOnPortTest, BulkSendPutsSeventeenPacedMessagesOnTheWire) {
    for (int i = 0; i < kPresetSize; ++i) {
        store.SetByte(current, i, 10 * i);
    }
    masterLabel = 16;
    const Clock::time_point start = Clock::now();
    PresetTransfer(store, sender, window, progress).SendAllParameters(); // the real busy wait
    const Clock::time_point end = Clock::now();

    std::vector<Bytes> expected;
    for (int i = 0; i < kPresetSize; ++i) {
        expected.push_back(Parameter(15, 35 + i, (10 * i) >> 4, (10 * i) & 15));
    }
    EXPECT_EQ(Wire(17), expected);
    // The pause counts from the moment the service reported the message gone, so even a service
    // thread that is late with one message cannot bring two closer than 5 ms on the wire.
    const std::vector<VirtualMidiService::WireMessage> wire = service.Wire(device);
    for (std::size_t i = 1; i < wire.size(); ++i) {
        EXPECT_GT(wire[i].time - wire[i - 1].time, std::chrono::milliseconds(5)) << i;
    }
    ASSERT_EQ(timed.times.size(), 17u);
    for (std::size_t i = 1; i < timed.times.size(); ++i) {
        EXPECT_GT(timed.times[i] - timed.times[i - 1], std::chrono::milliseconds(5)) << i;
    }
    EXPECT_GT(end - timed.times.back(), std::chrono::milliseconds(5)) << "the last pause";
    EXPECT_GT(end - start, std::chrono::milliseconds(85));
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.progress, 17);
}

TEST_F(EditingOnPortTest, DeviceRefusingInTheMiddleOfABulkSendLeavesTheRestUnsent) {
    service.FailCall(VirtualMidiService::Call::OutLongMsg, midi::MIDIERR_NODEVICE, 7, 1);
    PresetTransfer transfer(store, sender, window, progress, [](int) {});
    try {
        transfer.SendAllParameters();
        FAIL() << "the device's refusal was not reported";
    } catch (const midi::EmidioutputError& error) {
        EXPECT_EQ(error.Message(), ServiceText(midi::MIDIERR_NODEVICE));
    }
    EXPECT_EQ(Wire(7).size(), 7u);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.progress, 7);

    // The editor stays usable: the next send goes out in full.
    transfer.SendAllParameters();
    EXPECT_EQ(Wire(24).size(), 24u);
}

TEST_F(EditingOnPortTest, ADeviceThatNeverReportsDoneDelaysButDoesNotStopWriteToFlash) {
    service.HoldDoneReports(true);
    const Clock::time_point start = Clock::now();
    PresetTransfer(store, sender, window, progress).WriteToFlash();
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(Wire(1).size(), 1u);
    service.HoldDoneReports(false);
    service.ReleaseDoneReports();
}

TEST_F(EditingOnPortTest, SendingOnAClosedPortReportsThePortsError) {
    ASSERT_TRUE(output.Close());
    EXPECT_THROW(editor.EditByte(kNoteRef, 60), midi::EmidioutputError);
    EXPECT_EQ(store.GetByte(current, kNoteRef), 60);
    EXPECT_THROW(PatchBay(sender).SendSetup(2, false), midi::EmidioutputError);
    EXPECT_TRUE(service.WireMessages(device).empty());
}

TEST_F(EditingOnPortTest, ADragOfAThousandStepsSendsAThousandMessagesAndReleasesEveryCopy) {
    // Between two steps of a drag the window's event loop runs and handles done notices.
    constexpr int kSteps = 1000;
    for (int step = 1; step <= kSteps; ++step) {
        editor.EditByte(kClockDivider, step % 256);
        QCoreApplication::processEvents();
    }
    const std::vector<Bytes> wire = Wire(kSteps);
    ASSERT_EQ(wire.size(), static_cast<std::size_t>(kSteps));
    for (int step = 1; step <= kSteps; ++step) {
        ASSERT_EQ(wire[step - 1], Parameter(0, 0x2E, (step % 256) >> 4, step % 16)) << step;
    }
    EXPECT_EQ(wire.back(), Parameter(0, 0x2E, 0x0E, 0x08)); // 1000 % 256 = 232
    EXPECT_EQ(store.GetByte(current, kClockDivider), 232);

    ASSERT_TRUE(ReleaseAllCopies(output));
    EXPECT_EQ(output.PendingLongMessages(), 0u);
    EXPECT_EQ(service.CountCalls(VirtualMidiService::Call::OutPrepareHeader), 1000u);
    EXPECT_EQ(service.CountCalls(VirtualMidiService::Call::OutUnprepareHeader), 1000u);
}

} // namespace
} // namespace zelton::editor
