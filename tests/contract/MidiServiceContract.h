#pragma once
// The contract of a MidiService, written once and run on every implementation: the virtual
// service in the unit tests, the system service through a real JACK server in the integration
// tests, and any later one. A suite runs on a bench: a small type that owns the service and can
// add devices the test can see into.
//
//   struct MyBench {
//       static constexpr bool kCanFailOnWire;  // FailNextOnWire works
//       static constexpr bool kCanStallWire;   // StallWire works
//       midi::MidiService& Service();
//       std::string AddOutput();                // a new output device; its name
//       std::string AddInput();                 // a new input device; its name
//       // What the output device `name` received, judged against `expected`: the faults (each
//       // fails the test); losses the bench may excuse are printed by the bench.
//       std::vector<std::string> OutputFaults(const std::string& name,
//                                             const std::vector<Bytes>& expected);
//       // Plays bytes into the input device `name` as the device would send them: a short
//       // message (or part of one) as one event, a long System Exclusive message in chunks;
//       // false when it could not.
//       bool Play(const std::string& name, const Bytes& message);
//       // Whether the bench excuses a send to output `name` that failed with `result` (printed
//       // if so): a real MIDI system may fail to confirm a message while it runs late.
//       bool ExcusedSendFailure(const std::string& name, midi::MMRESULT result);
//       // Whether the bench excuses `lost` played messages that never came (printed if so).
//       bool ExcusedInputLoss(const std::string& name, std::size_t lost);
//       void FailNextOnWire(midi::MMRESULT result);
//       void StallWire(bool stalled);
//   };
//
//   using Benches = ::testing::Types<MyBench>;
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, MidiServiceContract, Benches);

#include "midi/MidiService.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelton::midi::contract {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// What a device reported through the callback routine.
struct Report {
    std::uint32_t message = 0;
    std::uintptr_t param1 = 0;
    std::uintptr_t param2 = 0;
    std::uintptr_t handle = 0;
    std::thread::id thread;
};

class Reports {
public:
    static void Callback(std::uintptr_t handle, std::uint32_t message, std::uintptr_t instance,
                         std::uintptr_t param1, std::uintptr_t param2) {
        auto* self = reinterpret_cast<Reports*>(instance);
        {
            std::lock_guard lock(self->mutex_);
            self->reports_.push_back({message, param1, param2, handle, std::this_thread::get_id()});
        }
        self->changed_.notify_all();
    }
    [[nodiscard]] std::uintptr_t Instance() { return reinterpret_cast<std::uintptr_t>(this); }

    // Waits until `count` reports of `message` came; false on timeout.
    bool WaitFor(std::uint32_t message, std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(message) >= count; });
    }
    [[nodiscard]] std::vector<Report> Of(std::uint32_t message) {
        std::lock_guard lock(mutex_);
        std::vector<Report> found;
        std::copy_if(reports_.begin(), reports_.end(), std::back_inserter(found),
                     [&](const Report& r) { return r.message == message; });
        return found;
    }
    [[nodiscard]] std::vector<std::uint32_t> Messages() {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> messages;
        for (const Report& report : reports_) {
            messages.push_back(report.message);
        }
        return messages;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        reports_.clear();
    }

private:
    std::size_t CountLocked(std::uint32_t message) const {
        return static_cast<std::size_t>(
            std::count_if(reports_.begin(), reports_.end(),
                          [&](const Report& r) { return r.message == message; }));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

// A long-message header over bytes of its own.
struct Header {
    explicit Header(Bytes bytes) : data(std::move(bytes)) {
        header.lpData = data.data();
        header.dwBufferLength = static_cast<std::uint32_t>(data.size());
    }
    Header(const Header&) = delete;
    Header& operator=(const Header&) = delete;
    [[nodiscard]] MIDIHDR* operator&() { return &header; }
    [[nodiscard]] std::uint32_t Flags() const { return header.dwFlags; }

    Bytes data;
    MIDIHDR header;
};

inline constexpr std::uint32_t kHeaderSize = sizeof(MIDIHDR);
inline const Bytes kParameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

template <typename Bench> class MidiServiceContract : public ::testing::Test {
protected:
    MidiService& Service() { return bench_.Service(); }

    // The number under which the service now lists the output device `name`.
    std::uint32_t OutputId(const std::string& name) {
        const std::uint32_t count = Service().midiOutGetNumDevs();
        for (std::uint32_t id = 0; id < count; ++id) {
            MIDIOUTCAPS caps;
            if (Service().midiOutGetDevCaps(id, &caps, sizeof caps) == MMSYSERR_NOERROR &&
                name == caps.szPname.data()) {
                return id;
            }
        }
        ADD_FAILURE() << "no output device " << name;
        return count;
    }
    std::uint32_t InputId(const std::string& name) {
        const std::uint32_t count = Service().midiInGetNumDevs();
        for (std::uint32_t id = 0; id < count; ++id) {
            MIDIINCAPS caps;
            if (Service().midiInGetDevCaps(id, &caps, sizeof caps) == MMSYSERR_NOERROR &&
                name == caps.szPname.data()) {
                return id;
            }
        }
        ADD_FAILURE() << "no input device " << name;
        return count;
    }
    MMRESULT OpenOut(HMIDIOUT& handle, std::uint32_t id) {
        return Service().midiOutOpen(&handle, id, &Reports::Callback, reports_.Instance(),
                                     CALLBACK_FUNCTION);
    }
    MMRESULT OpenIn(HMIDIIN& handle, std::uint32_t id) {
        return Service().midiInOpen(&handle, id, &Reports::Callback, reports_.Instance(),
                                    CALLBACK_FUNCTION);
    }
    // True when a send to output `name` went out; a failure the bench excuses ends the test's
    // checks of that device (the caller returns), any other fails the test.
    bool Sent(const std::string& name, MMRESULT result) {
        if (result == MMSYSERR_NOERROR) {
            return true;
        }
        EXPECT_TRUE(bench_.ExcusedSendFailure(name, result)) << "send failed with " << result;
        return false;
    }
    // Opens the output `name` and prepares `message` for it.
    void OpenWithPrepared(const std::string& name, HMIDIOUT& handle, Header& message) {
        ASSERT_EQ(OpenOut(handle, OutputId(name)), MMSYSERR_NOERROR);
        ASSERT_EQ(Service().midiOutPrepareHeader(handle, &message, kHeaderSize), MMSYSERR_NOERROR);
    }
    // Opens the input `name` with `count` receive buffers of `size` bytes and starts it.
    void OpenStarted(const std::string& name, HMIDIIN& handle,
                     std::vector<std::unique_ptr<Header>>& buffers, int count, std::size_t size) {
        ASSERT_EQ(OpenIn(handle, InputId(name)), MMSYSERR_NOERROR);
        for (int i = 0; i < count; ++i) {
            buffers.push_back(std::make_unique<Header>(Bytes(size, 0)));
            ASSERT_EQ(Service().midiInPrepareHeader(handle, &*buffers.back(), kHeaderSize),
                      MMSYSERR_NOERROR);
            ASSERT_EQ(Service().midiInAddBuffer(handle, &*buffers.back(), kHeaderSize),
                      MMSYSERR_NOERROR);
        }
        ASSERT_EQ(Service().midiInStart(handle), MMSYSERR_NOERROR);
    }
    // Stops the input, takes its buffers back and closes it.
    void CloseInput(HMIDIIN handle, std::vector<std::unique_ptr<Header>>& buffers) {
        EXPECT_EQ(Service().midiInReset(handle), MMSYSERR_NOERROR);
        for (auto& buffer : buffers) {
            EXPECT_EQ(Service().midiInUnprepareHeader(handle, &*buffer, kHeaderSize),
                      MMSYSERR_NOERROR);
        }
        EXPECT_EQ(Service().midiInClose(handle), MMSYSERR_NOERROR);
    }
    MIDIINDROPPED Dropped(HMIDIIN handle) {
        MIDIINDROPPED dropped;
        EXPECT_EQ(Service().midiInGetDropped(handle, &dropped, sizeof dropped), MMSYSERR_NOERROR);
        return dropped;
    }
    void ExpectDelivered(const std::string& name, const std::vector<Bytes>& expected) {
        const std::vector<std::string> faults = bench_.OutputFaults(name, expected);
        for (const std::string& fault : faults) {
            ADD_FAILURE() << name << ": " << fault;
        }
    }

    Bench bench_;
    Reports reports_;
};

TYPED_TEST_SUITE_P(MidiServiceContract);

TYPED_TEST_P(MidiServiceContract, HeadersAreCheckedAndTheirFlagsFollowTheMessage) {
    const std::string name = this->bench_.AddOutput();
    MidiService& service = this->Service();
    HMIDIOUT handle = kNoMidiOut;
    ASSERT_EQ(this->OpenOut(handle, this->OutputId(name)), MMSYSERR_NOERROR);

    Header message(kParameter);
    Header empty(Bytes{});
    EXPECT_EQ(service.midiOutPrepareHeader(handle, &message, kHeaderSize - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(service.midiOutPrepareHeader(handle, &empty, kHeaderSize), MMSYSERR_INVALPARAM);
    EXPECT_EQ(service.midiOutPrepareHeader(handle, nullptr, kHeaderSize), MMSYSERR_INVALPARAM);
    EXPECT_EQ(service.midiOutPrepareHeader(HMIDIOUT{9999}, &message, kHeaderSize),
              MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service.midiOutLongMsg(handle, &message, kHeaderSize), MIDIERR_UNPREPARED);
    EXPECT_EQ(message.Flags(), 0U);

    ASSERT_EQ(service.midiOutPrepareHeader(handle, &message, kHeaderSize), MMSYSERR_NOERROR);
    EXPECT_EQ(message.Flags(), MHDR_PREPARED);
    if (!this->Sent(name, service.midiOutLongMsg(handle, &message, kHeaderSize))) {
        EXPECT_EQ(message.Flags(), MHDR_PREPARED) << "back with the caller";
        static_cast<void>(service.midiOutClose(handle));
        return;
    }
    ASSERT_TRUE(this->reports_.WaitFor(MOM_DONE, 1));
    const std::vector<Report> done = this->reports_.Of(MOM_DONE);
    EXPECT_EQ(done[0].param1, reinterpret_cast<std::uintptr_t>(&message));
    EXPECT_EQ(done[0].handle, static_cast<std::uintptr_t>(handle));
    EXPECT_NE(done[0].thread, std::this_thread::get_id()) << "reported on the service's thread";
    EXPECT_EQ(message.Flags(), MHDR_PREPARED | MHDR_DONE);
    ASSERT_EQ(service.midiOutUnprepareHeader(handle, &message, kHeaderSize), MMSYSERR_NOERROR);
    EXPECT_EQ(message.Flags(), MHDR_DONE);

    // Only the bytes a status calls for travel; a data byte or F0 is no short message.
    EXPECT_EQ(service.midiOutShortMsg(handle, 0x3C), MMSYSERR_INVALPARAM);
    EXPECT_EQ(service.midiOutShortMsg(handle, 0xF0), MMSYSERR_INVALPARAM);
    if (!this->Sent(name, service.midiOutShortMsg(handle, 0x0002CF)) ||
        !this->Sent(name, service.midiOutShortMsg(handle, 0x011FBF))) {
        static_cast<void>(service.midiOutClose(handle));
        return;
    }
    EXPECT_EQ(service.midiOutShortMsg(HMIDIOUT{9999}, 0x90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service.midiOutClose(handle), MMSYSERR_NOERROR);
    this->ExpectDelivered(name, {kParameter, {0xCF, 0x02}, {0xBF, 0x1F, 0x01}});
}

TYPED_TEST_P(MidiServiceContract, TheMapperIsNamedAndOpensDeviceZero) {
    const std::string name = this->bench_.AddOutput();
    MidiService& service = this->Service();
    ASSERT_EQ(this->OutputId(name), 0U) << "the bench's only output device";
    MIDIOUTCAPS caps;
    ASSERT_EQ(service.midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname.data(), "MIDI Mapper");
    EXPECT_EQ(service.midiOutGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(service.midiOutGetDevCaps(0, &caps, 12), MMSYSERR_INVALPARAM);
    HMIDIOUT handle = kNoMidiOut;
    EXPECT_EQ(this->OpenOut(handle, 1), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(service.midiOutOpen(&handle, 0, &Reports::Callback, 0, 0x00050000),
              MMSYSERR_INVALFLAG);
    EXPECT_EQ(service.midiOutOpen(nullptr, 0, &Reports::Callback, 0, CALLBACK_FUNCTION),
              MMSYSERR_INVALPARAM);
    ASSERT_EQ(this->OpenOut(handle, MIDI_MAPPER), MMSYSERR_NOERROR);
    const bool sent = this->Sent(name, service.midiOutShortMsg(handle, 0x643C90));
    EXPECT_EQ(service.midiOutClose(handle), MMSYSERR_NOERROR);
    if (!sent) {
        return;
    }
    this->ExpectDelivered(name, {{0x90, 0x3C, 0x64}});
}

TYPED_TEST_P(MidiServiceContract, ADeviceOpensOnceAtATimeWithOpenAndCloseReports) {
    const std::string name = this->bench_.AddOutput();
    MidiService& service = this->Service();
    const std::uint32_t id = this->OutputId(name);
    HMIDIOUT first = kNoMidiOut;
    ASSERT_EQ(this->OpenOut(first, id), MMSYSERR_NOERROR);
    EXPECT_EQ(this->reports_.Messages(), std::vector<std::uint32_t>{MOM_OPEN});
    HMIDIOUT second = kNoMidiOut;
    EXPECT_EQ(this->OpenOut(second, id), MMSYSERR_ALLOCATED);
    EXPECT_EQ(this->OpenOut(second, MIDI_MAPPER), MMSYSERR_ALLOCATED) << "the mapper is device 0";
    EXPECT_EQ(second, kNoMidiOut);
    EXPECT_EQ(service.midiOutClose(first), MMSYSERR_NOERROR);
    EXPECT_EQ(this->reports_.Messages(), (std::vector<std::uint32_t>{MOM_OPEN, MOM_CLOSE}));
    EXPECT_EQ(service.midiOutClose(first), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service.midiOutShortMsg(first, 0x90), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(this->OpenOut(second, id), MMSYSERR_NOERROR);
    EXPECT_EQ(service.midiOutClose(second), MMSYSERR_NOERROR);

    const std::string input = this->bench_.AddInput();
    HMIDIIN in = kNoMidiIn;
    HMIDIIN again = kNoMidiIn;
    this->reports_.Clear();
    ASSERT_EQ(this->OpenIn(in, this->InputId(input)), MMSYSERR_NOERROR);
    EXPECT_EQ(this->OpenIn(again, this->InputId(input)), MMSYSERR_ALLOCATED);
    EXPECT_EQ(service.midiInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(this->reports_.Messages(), (std::vector<std::uint32_t>{MIM_OPEN, MIM_CLOSE}));
    EXPECT_EQ(service.midiInClose(in), MMSYSERR_INVALHANDLE);
}

TYPED_TEST_P(MidiServiceContract, SysexFillsTheReceiveBuffersInOrderAndResetReturnsTheRest) {
    const std::string name = this->bench_.AddInput();
    MidiService& service = this->Service();
    HMIDIIN handle = kNoMidiIn;
    ASSERT_EQ(this->OpenIn(handle, this->InputId(name)), MMSYSERR_NOERROR);
    std::vector<std::unique_ptr<Header>> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(std::make_unique<Header>(Bytes(16, 0)));
        MIDIHDR* header = &*buffers.back();
        EXPECT_EQ(service.midiInAddBuffer(handle, header, kHeaderSize), MIDIERR_UNPREPARED);
        ASSERT_EQ(service.midiInPrepareHeader(handle, header, kHeaderSize), MMSYSERR_NOERROR);
        ASSERT_EQ(service.midiInAddBuffer(handle, header, kHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(service.midiInAddBuffer(handle, header, kHeaderSize), MIDIERR_STILLPLAYING);
        EXPECT_EQ(service.midiInUnprepareHeader(handle, header, kHeaderSize), MIDIERR_STILLPLAYING);
    }
    ASSERT_EQ(service.midiInStart(handle), MMSYSERR_NOERROR);

    // 20 bytes: the first buffer takes 16, the next one the rest.
    const Bytes sysex = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xF7};
    ASSERT_TRUE(this->bench_.Play(name, {0x90, 0x3C, 0x64}));
    ASSERT_TRUE(this->bench_.Play(name, sysex));
    if (!this->reports_.WaitFor(MIM_LONGDATA, 2) || !this->reports_.WaitFor(MIM_DATA, 1)) {
        const std::size_t lost = (this->reports_.Of(MIM_DATA).empty() ? 1U : 0U) +
                                 (this->reports_.Of(MIM_LONGDATA).size() < 2 ? 1U : 0U);
        EXPECT_TRUE(this->bench_.ExcusedInputLoss(name, lost)) << "input was lost";
        // The buffers hold what they hold: nothing more to learn from this run. The device stops
        // first: what it still plays late must not reach buffers or reports that are gone.
        EXPECT_EQ(service.midiInReset(handle), MMSYSERR_NOERROR);
        for (auto& buffer : buffers) {
            EXPECT_EQ(service.midiInUnprepareHeader(handle, &*buffer, kHeaderSize),
                      MMSYSERR_NOERROR);
        }
        EXPECT_EQ(service.midiInClose(handle), MMSYSERR_NOERROR);
        return;
    }
    const std::vector<Report> shortData = this->reports_.Of(MIM_DATA);
    ASSERT_EQ(shortData.size(), 1U);
    EXPECT_EQ(shortData[0].param1, 0x643C90U);
    const std::vector<Report> longData = this->reports_.Of(MIM_LONGDATA);
    ASSERT_EQ(longData.size(), 2U);
    EXPECT_EQ(longData[0].param1, reinterpret_cast<std::uintptr_t>(&*buffers[0]));
    EXPECT_EQ(longData[1].param1, reinterpret_cast<std::uintptr_t>(&*buffers[1]));
    EXPECT_LE(longData[0].param2, longData[1].param2) << "timestamps";
    EXPECT_EQ(buffers[0]->header.dwBytesRecorded, 16U);
    EXPECT_EQ(Bytes(buffers[0]->data.begin(), buffers[0]->data.end()),
              Bytes(sysex.begin(), sysex.begin() + 16));
    EXPECT_EQ(buffers[1]->header.dwBytesRecorded, 4U);
    EXPECT_EQ(Bytes(buffers[1]->data.begin(), buffers[1]->data.begin() + 4),
              Bytes(sysex.begin() + 16, sysex.end()));
    EXPECT_EQ(buffers[0]->Flags(), MHDR_PREPARED | MHDR_DONE);
    EXPECT_EQ(buffers[2]->Flags(), MHDR_PREPARED | MHDR_INQUEUE);

    EXPECT_EQ(service.midiInClose(handle), MIDIERR_STILLPLAYING) << "a buffer is still queued";
    ASSERT_EQ(service.midiInReset(handle), MMSYSERR_NOERROR);
    // The reset hands the last buffer back before it returns, with no bytes.
    const std::vector<Report> afterReset = this->reports_.Of(MIM_LONGDATA);
    ASSERT_EQ(afterReset.size(), 3U);
    EXPECT_EQ(afterReset[2].param1, reinterpret_cast<std::uintptr_t>(&*buffers[2]));
    EXPECT_EQ(buffers[2]->header.dwBytesRecorded, 0U);
    EXPECT_EQ(buffers[2]->Flags(), MHDR_PREPARED | MHDR_DONE);
    for (auto& buffer : buffers) {
        EXPECT_EQ(service.midiInUnprepareHeader(handle, &*buffer, kHeaderSize), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(service.midiInClose(handle), MMSYSERR_NOERROR);
}

// A device that sends half a message (a status byte whose data never came: a control change
// without its controller) or data bytes of no message is not taken at its word.
TYPED_TEST_P(MidiServiceContract, OnlyWholeMessagesComeInAndWhatIsNotWholeIsCounted) {
    const std::string name = this->bench_.AddInput();
    HMIDIIN handle = kNoMidiIn;
    std::vector<std::unique_ptr<Header>> buffers;
    this->OpenStarted(name, handle, buffers, 1, 16);

    // The same on a cable, which may carry a message over several reads, as in events.
    bool played = true;
    for (const Bytes& bytes :
         std::vector<Bytes>{{0x3C, 0x64}, {0xB0}, {0x90, 0x3C, 0x64}, {0xF7}, {0x80, 0x3C, 0x00}}) {
        played = played && this->bench_.Play(name, bytes);
    }
    EXPECT_TRUE(played);
    if (!played || !this->reports_.WaitFor(MIM_DATA, 2)) {
        EXPECT_TRUE(this->bench_.ExcusedInputLoss(name, 2 - this->reports_.Of(MIM_DATA).size()))
            << "input was lost";
        this->CloseInput(handle, buffers);
        return;
    }
    std::vector<std::uintptr_t> messages;
    for (const Report& report : this->reports_.Of(MIM_DATA)) {
        messages.push_back(report.param1);
    }
    EXPECT_EQ(messages, (std::vector<std::uintptr_t>{0x643C90, 0x003C80}));
    const MIDIINDROPPED dropped = this->Dropped(handle);
    EXPECT_LE(dropped.fragments, 1U);
    EXPECT_LE(dropped.strayBytes, 3U) << "3C 64 and a lone F7";
    // What the MIDI system lost on the way was never counted: fewer counts are excused where the
    // bench can tell why, more never.
    const std::size_t missing =
        (dropped.fragments == 0 ? 1U : 0U) + (dropped.strayBytes == 0  ? 2U
                                              : dropped.strayBytes < 3 ? 1U
                                                                       : 0U);
    if (missing > 0) {
        EXPECT_TRUE(this->bench_.ExcusedInputLoss(name, missing))
            << dropped.fragments << " fragments, " << dropped.strayBytes << " stray bytes";
    }
    EXPECT_TRUE(this->reports_.Of(MIM_LONGDATA).empty());
    this->CloseInput(handle, buffers);
}

// However many receive buffers the owner gives, a System Exclusive message is kept up to
// kMaxSysexLength bytes; the rest is dropped and counted, and the buffer it was cut in says so.
TYPED_TEST_P(MidiServiceContract, SystemExclusiveIsKeptUpToItsLongestAndTheRestCounted) {
    constexpr std::size_t kLongest = 64 * 1024;
    constexpr std::size_t kBufferSize = 4096;
    const std::string name = this->bench_.AddInput();
    HMIDIIN handle = kNoMidiIn;
    std::vector<std::unique_ptr<Header>> buffers;
    // Room for more than the longest message.
    this->OpenStarted(name, handle, buffers, kLongest / kBufferSize + 2, kBufferSize);

    Bytes sysex(kLongest + 1000, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const bool played =
        this->bench_.Play(name, sysex) && this->bench_.Play(name, {0x90, 0x3C, 0x64});
    EXPECT_TRUE(played);
    const std::size_t filled = kLongest / kBufferSize;
    // The note on comes after the whole message: once it is here, so is all the rest.
    if (!played || !this->reports_.WaitFor(MIM_DATA, 1, 10s)) {
        EXPECT_TRUE(played && this->bench_.ExcusedInputLoss(name, 1)) << "input was lost";
        this->CloseInput(handle, buffers);
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        kept += buffers[i]->header.dwBytesRecorded;
    }
    if (kept < kLongest) {
        // Chunks lost on the way (the MIDI system ran late): the message came shorter than the
        // longest kept, and the rest of the test has nothing to judge. Without its first chunk
        // nothing of it is a message: the one chunk lost made the rest stray bytes.
        const std::size_t lost = kept == 0 ? 1 : (kLongest - kept + 255) / 256;
        const MIDIINDROPPED dropped = this->Dropped(handle);
        EXPECT_TRUE(this->bench_.ExcusedInputLoss(name, lost))
            << "only " << kept << " bytes came; dropped: " << dropped.fragments << " fragments, "
            << dropped.strayBytes << " stray bytes, " << dropped.sysexCut << " cut, "
            << dropped.overruns << " overruns";
        this->CloseInput(handle, buffers);
        return;
    }
    EXPECT_EQ(kept, kLongest) << "nothing past the longest";
    const std::vector<Report> cut = this->reports_.Of(MIM_LONGERROR);
    EXPECT_EQ(cut.size(), 1U);
    if (!cut.empty()) {
        EXPECT_EQ(cut[0].param1, reinterpret_cast<std::uintptr_t>(&*buffers[filled - 1]));
    }
    EXPECT_EQ(this->reports_.Of(MIM_LONGDATA).size(), filled - 1);
    EXPECT_EQ(this->reports_.Of(MIM_DATA).at(0).param1, 0x643C90U);
    const MIDIINDROPPED dropped = this->Dropped(handle);
    EXPECT_EQ(dropped.sysexCut, 1U);
    EXPECT_EQ(dropped.fragments, 0U);
    // What came past the longest is counted; a part of it lost on the way is counted as far as
    // the device knows of the loss, and is excused only where the bench can tell why.
    const std::size_t past = sysex.size() - kLongest;
    if (dropped.sysexBytes != past) {
        EXPECT_LT(dropped.sysexBytes, past);
        const std::size_t chunks = (past - dropped.sysexBytes + 255) / 256;
        EXPECT_TRUE(this->bench_.ExcusedInputLoss(name, chunks))
            << dropped.sysexBytes << " of " << past << " bytes counted, " << dropped.strayBytes
            << " stray bytes, " << dropped.overruns << " overruns";
    }
    this->CloseInput(handle, buffers);
}

TYPED_TEST_P(MidiServiceContract, ALongMessageThatCannotGoOutFailsAndStaysWithTheCaller) {
    if constexpr (!TypeParam::kCanFailOnWire) {
        GTEST_SKIP() << "this bench cannot make the wire fail";
    } else {
        const std::string name = this->bench_.AddOutput();
        MidiService& service = this->Service();
        HMIDIOUT handle = kNoMidiOut;
        Header message(kParameter);
        ASSERT_NO_FATAL_FAILURE(this->OpenWithPrepared(name, handle, message));
        this->bench_.FailNextOnWire(MIDIERR_NODEVICE);
        EXPECT_EQ(service.midiOutLongMsg(handle, &message, kHeaderSize), MIDIERR_NODEVICE);
        EXPECT_EQ(message.Flags(), MHDR_PREPARED) << "back with the caller, not done";
        EXPECT_EQ(service.midiOutClose(handle), MMSYSERR_NOERROR) << "nothing is pending";
        EXPECT_TRUE(this->reports_.Of(MOM_DONE).empty());
        this->ExpectDelivered(name, {});
    }
}

TYPED_TEST_P(MidiServiceContract, ALongMessageLateToTheWireFailsAndStaysWithTheDevice) {
    if constexpr (!TypeParam::kCanStallWire) {
        GTEST_SKIP() << "this bench cannot stall the wire";
    } else {
        const std::string name = this->bench_.AddOutput();
        MidiService& service = this->Service();
        HMIDIOUT handle = kNoMidiOut;
        Header message(kParameter);
        ASSERT_NO_FATAL_FAILURE(this->OpenWithPrepared(name, handle, message));
        this->bench_.StallWire(true);
        EXPECT_EQ(service.midiOutLongMsg(handle, &message, kHeaderSize), MIDIERR_WIRETIMEOUT);
        EXPECT_EQ(message.Flags(), MHDR_PREPARED | MHDR_INQUEUE) << "the device keeps it";
        EXPECT_EQ(service.midiOutUnprepareHeader(handle, &message, kHeaderSize),
                  MIDIERR_STILLPLAYING);
        EXPECT_EQ(service.midiOutClose(handle), MIDIERR_STILLPLAYING);
        this->bench_.StallWire(false);
        ASSERT_TRUE(this->reports_.WaitFor(MOM_DONE, 1)) << "done once it went out";
        EXPECT_EQ(message.Flags(), MHDR_PREPARED | MHDR_DONE);
        EXPECT_EQ(service.midiOutUnprepareHeader(handle, &message, kHeaderSize), MMSYSERR_NOERROR);
        EXPECT_EQ(service.midiOutClose(handle), MMSYSERR_NOERROR);
        this->ExpectDelivered(name, {kParameter});
    }
}

TYPED_TEST_P(MidiServiceContract, EveryResultCodeHasATextThatFits) {
    MidiService& service = this->Service();
    std::array<char, kMaxErrorLength> text{};
    for (MMRESULT code = 0; code < 128; ++code) {
        const MMRESULT out = service.midiOutGetErrorText(code, text.data(), text.size());
        const MMRESULT in = service.midiInGetErrorText(code, text.data(), text.size());
        EXPECT_EQ(out, in) << code;
        if (out == MMSYSERR_NOERROR) {
            EXPECT_GT(std::string(text.data()).size(), 0U) << code;
            EXPECT_LT(std::string(text.data()).size(), kMaxErrorLength) << code;
        } else {
            EXPECT_EQ(out, MMSYSERR_BADERRNUM) << code;
        }
    }
    for (const MMRESULT code :
         {MIDIERR_WIRETIMEOUT, MIDIERR_UNCONFIRMED, MIDIERR_LOST, MIDIERR_NOTSENT}) {
        EXPECT_EQ(service.midiOutGetErrorText(code, text.data(), text.size()), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(service.midiOutGetErrorText(MMSYSERR_ERROR, nullptr, 0), MMSYSERR_INVALPARAM);
}

REGISTER_TYPED_TEST_SUITE_P(MidiServiceContract, HeadersAreCheckedAndTheirFlagsFollowTheMessage,
                            TheMapperIsNamedAndOpensDeviceZero,
                            ADeviceOpensOnceAtATimeWithOpenAndCloseReports,
                            SysexFillsTheReceiveBuffersInOrderAndResetReturnsTheRest,
                            OnlyWholeMessagesComeInAndWhatIsNotWholeIsCounted,
                            SystemExclusiveIsKeptUpToItsLongestAndTheRestCounted,
                            ALongMessageThatCannotGoOutFailsAndStaysWithTheCaller,
                            ALongMessageLateToTheWireFailsAndStaysWithTheDevice,
                            EveryResultCodeHasATextThatFits);

} // namespace zelton::midi::contract
