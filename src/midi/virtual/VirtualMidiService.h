#pragma once
// An in-process MIDI service for tests: devices that the test creates, every call recorded, any
// call made to fail with a chosen code, and every byte a device would see kept with its time.
// Like a real service it has threads of its own: each open output device puts its long messages
// on the wire on its own thread (the sending call returns once they are out), and the service's
// thread reports them done (or holds the reports back until the test releases them) and delivers
// injected input. The rules both services follow live in midi/service; the wire can be made to
// fail or stall after a message was queued, as a device that vanishes or hangs would.
//
// A test typically does:
//
//     VirtualMidiService service;
//     const int out = service.AddOutputDevice("Zelton");
//     TMidiOutput port(service);
//     port.SetProductName("Zelton");
//     port.Open();
//     port.PutLong(bytes, 8);
//     ASSERT_TRUE(service.WaitForWire(out, 1));
//     EXPECT_EQ(service.WireMessages(out)[0], expectedBytes);
//
// and, for input, service.InjectShort(in, 0x90, 0x3C, 0x64) then service.WaitIdle() before it
// looks at the port. Ports must be destroyed before the service.

#include "midi/MidiService.h"
#include "midi/service/OpenRules.h"
#include "midi/virtual/CallRecorder.h"
#include "midi/virtual/VirtualWorker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zelton::midi {

namespace service {
class InputEndpoint;
class LongMessageQueue;
} // namespace service

struct VirtualDeviceOptions {
    MMRESULT openResult = MMSYSERR_NOERROR; // non-zero: every open of the device fails so
};

class VirtualMidiService final : public MidiService {
public:
    using Call = VirtualCall;
    using CallRecord = VirtualCallRecord;

    struct WireMessage {
        std::vector<std::uint8_t> bytes;
        std::chrono::steady_clock::time_point time;
    };

    using DeviceOptions = VirtualDeviceOptions;

    static constexpr int kEveryCall = InjectedFailure::kEveryTime;
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    VirtualMidiService();
    ~VirtualMidiService() override;

    // --- devices --- (numbered from 0 in the order added)
    int AddOutputDevice(std::string name, DeviceOptions options = {});
    int AddInputDevice(std::string name, DeviceOptions options = {});
    // A device unplugged leaves the lists (those after it move up) and an open one fails every
    // send with MIDIERR_NODEVICE; plugged again it is listed last. Both are told to the watcher
    // of WatchDevices from the service's thread.
    void UnplugOutputDevice(int outputDevice);
    void PlugOutputDevice(int outputDevice);
    void UnplugInputDevice(int inputDevice);
    void PlugInputDevice(int inputDevice);
    [[nodiscard]] bool IsOutputOpen(int outputDevice) const;
    [[nodiscard]] bool IsInputOpen(int inputDevice) const;
    [[nodiscard]] bool IsInputStarted(int inputDevice) const;
    // Receive buffers the device holds (added, not yet filled or returned).
    [[nodiscard]] std::size_t QueuedInputBuffers(int inputDevice) const;

    // --- failures ---
    // The call fails with `result` after `skip` successful calls, `times` times (or always).
    // A failing call changes nothing in the service.
    void FailCall(Call call, MMRESULT result, int skip = 0, int times = kEveryCall);
    // A long message already queued fails when it reaches the wire (the device went away): its
    // midiOutLongMsg returns `result`, the header goes back to the caller, no done report.
    void FailOnWire(MMRESULT result, int skip = 0, int times = 1);
    // While stalled, long messages wait before the wire (the device hangs); a midiOutLongMsg that
    // waits longer than kWireWait fails with MIDIERR_WIRETIMEOUT and the device keeps the header.
    void StallWire(bool stalled);
    void ClearFailures();

    // --- recorded calls ---
    [[nodiscard]] std::vector<CallRecord> Calls() const;
    // The calls in order, without the device queries (counts, caps, error texts).
    [[nodiscard]] std::vector<Call> CallSequence() const;
    [[nodiscard]] std::size_t CountCalls(Call call) const;
    void ClearCalls();

    // --- what the devices saw ---
    [[nodiscard]] std::vector<WireMessage> Wire(int outputDevice) const;
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> WireMessages(int outputDevice) const;
    // Waits until the device has seen at least `count` messages; false on timeout.
    bool WaitForWire(int outputDevice, std::size_t count,
                     std::chrono::milliseconds timeout = kDefaultWait) const;
    void ClearWire(int outputDevice);

    // --- done reports of long messages ---
    // While held, long messages still go on the wire but their done reports wait; the messages
    // count as pending (a close is refused) until released.
    void HoldDoneReports(bool hold);
    [[nodiscard]] std::size_t HeldDoneReports() const;
    void ReleaseDoneReports(std::size_t count = std::numeric_limits<std::size_t>::max());
    [[nodiscard]] std::size_t DoneReportsDelivered() const;
    // The next done report carries `result` in the header's dwResult: a device that learns only
    // after the message left that it may not have gone out (as a JACK device after an xrun).
    void ReportNextDoneAs(MMRESULT result);

    // --- input --- (delivered from the service's thread, only while the device is started)
    // The device's bytes as one read of its cable: a message may begin in one read and end in
    // the next, with running status, as a MIDI interface's byte stream has them; whole messages
    // go on (service/MessageAssembler.h). Without a timestamp the messages carry the
    // milliseconds since midiInStart.
    void InjectBytes(int inputDevice, std::vector<std::uint8_t> bytes,
                     std::optional<std::uint32_t> timestamp = {});
    // A whole short message: the status and the data bytes it needs.
    void InjectShort(int inputDevice, std::uint8_t status, std::uint8_t data1 = 0,
                     std::uint8_t data2 = 0, std::optional<std::uint32_t> timestamp = {});
    // A System Exclusive message; it fills the next receive buffer(s), and is lost where the
    // device holds none.
    void InjectSysex(int inputDevice, std::vector<std::uint8_t> bytes,
                     std::optional<std::uint32_t> timestamp = {});
    // Reads lost: injected while not started, or with System Exclusive bytes no receive buffer
    // was there for.
    [[nodiscard]] std::size_t DroppedInput(int inputDevice) const;

    // Waits until the service's threads have done everything given to them so far (held done
    // reports excepted; a stalled message is still under way); false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout = kDefaultWait) const;
    // The thread the callback is called on (open and close reports aside).
    [[nodiscard]] std::thread::id ServiceThreadId() const { return worker_->ThreadId(); }

    // --- MidiService ---
    std::uint32_t midiOutGetNumDevs() override;
    MMRESULT midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                               std::uint32_t capsSize) override;
    MMRESULT midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId, MidiCallbackProc callback,
                         std::uintptr_t instance, std::uint32_t flags) override;
    MMRESULT midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) override;
    MMRESULT midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                  std::uint32_t headerSize) override;
    MMRESULT midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, std::uint32_t headerSize) override;
    MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                    std::uint32_t headerSize) override;
    MMRESULT midiOutClose(HMIDIOUT handle) override;
    MMRESULT midiOutGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) override;

    std::uint32_t midiInGetNumDevs() override;
    MMRESULT midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                              std::uint32_t capsSize) override;
    MMRESULT midiInOpen(HMIDIIN* handle, std::uint32_t deviceId, MidiCallbackProc callback,
                        std::uintptr_t instance, std::uint32_t flags) override;
    MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                 std::uint32_t headerSize) override;
    MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t headerSize) override;
    MMRESULT midiInStart(HMIDIIN handle) override;
    MMRESULT midiInReset(HMIDIIN handle) override;
    MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                   std::uint32_t headerSize) override;
    MMRESULT midiInGetDropped(HMIDIIN handle, MIDIINDROPPED* dropped,
                              std::uint32_t droppedSize) override;
    MMRESULT midiInClose(HMIDIIN handle) override;
    MMRESULT midiInGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) override;
    bool WatchDevices(std::function<void()> changed) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Device {
        std::string name;
        DeviceOptions options;
        std::uintptr_t openHandle = 0;
        std::size_t dropped = 0; // input devices
        bool present = true;
    };
    struct OpenOutput {
        int device = 0;
        service::CallbackTarget target;
        std::unique_ptr<service::LongMessageQueue> queue;
    };
    struct OpenInput {
        int device = 0;
        // Touched by the service's thread only, or while it delivers nothing.
        std::unique_ptr<service::InputEndpoint> endpoint;
        bool started = false;
        Clock::time_point startTime;
    };

    void Plug(std::vector<Device>& devices, std::vector<int>& order, int device, bool present);
    [[nodiscard]] std::size_t ListedInput(std::uint32_t deviceId) const {
        return static_cast<std::size_t>(inputOrder_[deviceId]);
    }
    // The private helpers expect mutex_ held unless their name says otherwise.
    OpenOutput* FindOut(std::uintptr_t handle);
    OpenInput* FindIn(std::uintptr_t handle);
    [[nodiscard]] MMRESULT OutputHeaderCheck(VirtualCallRecord& record, HMIDIOUT handle,
                                             const MIDIHDR* header, std::uint32_t headerSize);
    [[nodiscard]] MMRESULT InputHeaderCheck(VirtualCallRecord& record, HMIDIIN handle,
                                            const MIDIHDR* header, std::uint32_t headerSize);
    // The send and done steps of an output device's long-message queue (on its thread). The
    // done report is made (or held) together with putting the message on the wire, so that a
    // test that sees the message there finds its report held or on its way.
    MMRESULT PutOnWireUnlocked(service::LongMessageQueue& queue, int device,
                               service::CallbackTarget target, MIDIHDR& header);
    void ReportDoneUnlocked(service::LongMessageQueue& queue, service::CallbackTarget target,
                            MIDIHDR& header);
    // Holds the report or posts it to the service's thread; doneMutex_ held.
    void QueueReportLocked(service::LongMessageQueue& queue, service::CallbackTarget target,
                           MIDIHDR& header);
    // Jobs of the service's thread.
    void DeliverUnlocked(int inputDevice, const std::vector<std::uint8_t>& bytes,
                         std::optional<std::uint32_t> timestamp);
    static std::uint32_t InputTime(const OpenInput& open,
                                   const std::optional<std::uint32_t>& given);

    mutable std::mutex deliveryMutex_; // held while the callback runs; taken before mutex_
    mutable std::mutex mutex_;
    std::vector<Device> outputs_;
    std::vector<Device> inputs_;
    // The devices listed, in the order the service lists them (indexes into outputs_, inputs_).
    std::vector<int> outputOrder_;
    std::vector<int> inputOrder_;
    std::mutex watchMutex_; // held while the watcher runs
    std::function<void()> watcher_;
    std::map<std::uintptr_t, OpenOutput> openOutputs_;
    std::map<std::uintptr_t, OpenInput> openInputs_;
    std::uintptr_t nextHandle_ = 1;

    // Done reports; their own lock, since the devices' threads make them while a sending call
    // may hold mutex_.
    mutable std::mutex doneMutex_;
    bool holdDone_ = false;
    bool closing_ = false; // the service is going: done reports are no longer made
    std::vector<std::function<void()>> held_; // done reports waiting for release
    MMRESULT nextDoneResult_ = MMSYSERR_NOERROR;
    std::set<const MIDIHDR*> reported_; // on the wire, report made: the done step is over
    std::size_t doneDelivered_ = 0;

    CallRecorder recorder_;

    // What the output devices saw; its own lock, since the devices' threads write it.
    mutable std::mutex wireMutex_;
    mutable std::condition_variable wireChanged_;
    std::vector<std::vector<WireMessage>> wires_;
    InjectedFailure wireFailure_{MMSYSERR_NOERROR, 0, 0};
    bool stalled_ = false;

    std::unique_ptr<VirtualWorker> worker_; // last: stops before the rest goes
};

} // namespace zelton::midi
