#pragma once
// An in-process MIDI service for tests: devices that the test creates, every call recorded, any
// call made to fail with a chosen code, and every byte a device would see kept with its time.
// Like a real service it has a thread of its own: long messages go on the wire there (the sending
// call returns once they have) and are reported done from there (or held back until the test
// releases them), and injected input is delivered from there.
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

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelton::midi {

struct VirtualDeviceOptions {
    MMRESULT openResult = MMSYSERR_NOERROR; // non-zero: every open of the device fails so
};

class VirtualMidiService final : public MidiService {
public:
    enum class Call {
        OutGetNumDevs,
        OutGetDevCaps,
        OutOpen,
        OutShortMsg,
        OutPrepareHeader,
        OutLongMsg,
        OutUnprepareHeader,
        OutClose,
        OutGetErrorText,
        InGetNumDevs,
        InGetDevCaps,
        InOpen,
        InPrepareHeader,
        InAddBuffer,
        InStart,
        InReset,
        InUnprepareHeader,
        InClose,
        InGetErrorText,
    };

    struct CallRecord {
        Call call{};
        MMRESULT result = MMSYSERR_NOERROR;
        std::uint32_t device = 0;  // device number (open, caps)
        std::uintptr_t handle = 0; // device handle (0 for calls without one)
        std::uintptr_t header = 0; // MIDIHDR address (header calls)
        std::uint32_t value = 0;   // short message, error code (text calls), flags (open)
        std::chrono::steady_clock::time_point time; // when the call was made
    };

    struct WireMessage {
        std::vector<std::uint8_t> bytes;
        std::chrono::steady_clock::time_point time;
    };

    using DeviceOptions = VirtualDeviceOptions;

    static constexpr int kEveryCall = -1;
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    VirtualMidiService();
    ~VirtualMidiService() override;

    // --- devices --- (numbered from 0 in the order added)
    int AddOutputDevice(std::string name, DeviceOptions options = {});
    int AddInputDevice(std::string name, DeviceOptions options = {});
    [[nodiscard]] bool IsOutputOpen(int outputDevice) const;
    [[nodiscard]] bool IsInputOpen(int inputDevice) const;
    [[nodiscard]] bool IsInputStarted(int inputDevice) const;
    // Receive buffers the device holds (added, not yet filled or returned).
    [[nodiscard]] std::size_t QueuedInputBuffers(int inputDevice) const;

    // --- failures ---
    // The call fails with `result` after `skip` successful calls, `times` times (or always).
    // A failing call changes nothing in the service.
    void FailCall(Call call, MMRESULT result, int skip = 0, int times = kEveryCall);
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

    // --- input --- (delivered from the service's thread, only while the device is started)
    // Without a timestamp the message carries the milliseconds since midiInStart.
    void InjectShort(int inputDevice, std::uint8_t status, std::uint8_t data1 = 0,
                     std::uint8_t data2 = 0, std::optional<std::uint32_t> timestamp = {});
    // Fills the next receive buffer(s); dropped when the device holds none.
    void InjectSysex(int inputDevice, std::vector<std::uint8_t> bytes,
                     std::optional<std::uint32_t> timestamp = {});
    // Messages lost: injected while not started, or long data without a receive buffer.
    [[nodiscard]] std::size_t DroppedInput(int inputDevice) const;

    // Waits until the service's thread has done everything given to it so far (held done reports
    // excepted); false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout = kDefaultWait) const;
    // The thread the callback is called on (open and close reports aside).
    [[nodiscard]] std::thread::id ServiceThreadId() const { return thread_.get_id(); }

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
    MMRESULT midiInClose(HMIDIIN handle) override;
    MMRESULT midiInGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) override;

private:
    struct Device {
        std::string name;
        DeviceOptions options;
        std::uintptr_t openHandle = 0;
        std::vector<WireMessage> wire; // output devices
        std::size_t dropped = 0;       // input devices
    };
    struct OpenDevice {
        int device = 0;
        MidiCallbackProc callback = nullptr;
        std::uintptr_t instance = 0;
        std::size_t pendingLong = 0;  // output: long messages not yet reported done
        std::deque<MIDIHDR*> buffers; // input: queued receive buffers
        bool started = false;
        std::chrono::steady_clock::time_point startTime;
    };
    enum class WorkKind { SendLong, ReportDone, InputShort, InputSysex, ReturnBuffers };
    struct Work {
        WorkKind kind{};
        std::uintptr_t handle = 0;
        MIDIHDR* header = nullptr;
        int device = 0;
        std::uint32_t message = 0;
        std::optional<std::uint32_t> timestamp;
        std::vector<std::uint8_t> bytes;
    };
    struct Failure {
        MMRESULT result = MMSYSERR_NOERROR;
        int skip = 0;
        int times = kEveryCall;
    };

    // All private helpers expect mutex_ held unless their name says otherwise.
    std::optional<MMRESULT> TakeFailure(Call call);
    MMRESULT Record(CallRecord record);
    static MMRESULT CheckHeader(const MIDIHDR* header, std::uint32_t headerSize);
    OpenDevice* FindOut(std::uintptr_t handle);
    OpenDevice* FindIn(std::uintptr_t handle);
    void Post(Work work);
    void Run();
    void Process(Work& work); // called with deliveryMutex_ held, mutex_ not held
    std::uint32_t InputTime(const OpenDevice& open,
                            const std::optional<std::uint32_t>& given) const;

    mutable std::mutex deliveryMutex_; // held while the callback runs; taken before mutex_
    mutable std::mutex mutex_;
    mutable std::condition_variable workReady_;
    mutable std::condition_variable changed_; // wire, idle, held reports, returned buffers
    std::vector<Device> outputs_;
    std::vector<Device> inputs_;
    std::map<std::uintptr_t, OpenDevice> openOutputs_;
    std::map<std::uintptr_t, OpenDevice> openInputs_;
    std::uintptr_t nextHandle_ = 1;
    std::map<Call, Failure> failures_;
    std::vector<CallRecord> calls_;
    std::deque<Work> work_;
    std::size_t busy_ = 0; // work queued or being processed
    bool holdDone_ = false;
    std::deque<Work> held_;
    std::size_t doneDelivered_ = 0;
    std::uint64_t longQueued_ = 0; // long messages handed to the thread
    std::uint64_t longOnWire_ = 0; // of which on the wire
    std::uint64_t returnsPosted_ = 0;
    std::uint64_t returnsDone_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace zelton::midi
