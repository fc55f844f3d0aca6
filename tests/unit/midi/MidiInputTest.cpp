/*
 * Tests TMidiInput against a VirtualMidiService that records each call, can fail chosen calls, and
 * delivers injected short and system-exclusive input asynchronously. The fixture adds two input
 * devices, builds the port afterwards and counts the input and overflow notices the port raises.
 * Deliver waits until the service is idle, runs pending events and lets the port process its
 * notices, so stored records and counters can be read right after it. The tests cover choosing a
 * device by number or name, the call order of Open and Close and their cleanup on failure, which
 * messages are stored, receive buffers for long data, capacity overflow and reading records back
 * out.
 */
#include "midi/MidiInput.h"

#include "EventLoop.h"
#include "midi/PortTexts.h"
#include "midi/virtual/VirtualMidiService.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace zelton::midi {
namespace {

using test::ProcessEventsUntil;
using Call = VirtualMidiService::Call;
using Bytes = std::vector<std::uint8_t>;

// The text the service gives for an error code; the port's exceptions carry the same text, so
// tests compare against it.
std::string Text(MMRESULT code) {
    return std::string(ServiceErrorText(code));
}

// Returns the message of the EMidiInputError the action raises, or an empty string when it returns
// normally; any other exception goes on to the test framework.
template <typename Action> std::string RaisedText(Action action) {
    try {
        action();
    } catch (const EMidiInputError& error) {
        return error.what();
    }
    return {};
}

// Builds an expected call sequence such as sixteen InPrepareHeader calls in a row.
std::vector<Call> Repeat(Call call, std::size_t times) {
    return std::vector<Call>(times, call);
}

// Joins the parts in order; Join({{InOpen}, Repeat(InPrepareHeader, 16)}) gives 17 calls.
std::vector<Call> Join(std::initializer_list<std::vector<Call>> parts) {
    std::vector<Call> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

class MidiInputTest : public ::testing::Test {
protected:
    // keyboard_ becomes device 0 and zelton_ device 1; the port is built after both exist because
    // its constructor queries device 0.
    MidiInputTest() {
        keyboard_ = service_.AddInputDevice("Keyboard");
        zelton_ = service_.AddInputDevice("Zelton MIDI");
        port_ = std::make_unique<TMidiInput>(service_);
        // Both handlers check the sender and only count, so tests can compare the counts with the
        // records stored.
        port_->OnMidiInput = [this](TMidiInput* sender) {
            EXPECT_EQ(sender, port_.get());
            ++inputNotices_;
        };
        port_->OnOverflow = [this](TMidiInput* sender) {
            EXPECT_EQ(sender, port_.get());
            ++overflowNotices_;
        };
    }

    // Opens and starts device 0 with small receive buffers.
    void OpenAndStart(std::uint16_t bufferCount = 2, std::uint16_t bufferSize = 16) {
        // Small receive buffers by default, 2 of 16 bytes, so that long data runs out of buffers
        // quickly.
        port_->SetSysexBufferCount(bufferCount);
        port_->SetSysexBufferSize(bufferSize);
        port_->Open();
        ASSERT_EQ(port_->State(), kPortOpen);
        port_->Start();
        // Clearing here means call sequences checked later start after Start.
        service_.ClearCalls();
    }

    // Lets the service deliver what was injected, then the port handle its notices.
    void Deliver() {
        // The order matters: input still inside the service would otherwise arrive after the port
        // has already looked at its notices.
        ASSERT_TRUE(service_.WaitIdle());
        test::ProcessPendingEvents();
        port_->ProcessNotices();
    }

    // Copies the stored records oldest first; without a buffer, as on a closed port, the result is
    // empty.
    std::vector<BufferedEvent> Records() const {
        std::vector<BufferedEvent> records;
        const EventBuffer* buffer = port_->Buffer();
        for (std::uint16_t i = 0; buffer != nullptr && i < buffer->EventCount(); ++i) {
            records.push_back(buffer->Event(i));
        }
        return records;
    }

    VirtualMidiService service_;
    int keyboard_ = 0;
    int zelton_ = 0;
    std::unique_ptr<TMidiInput> port_;
    int inputNotices_ = 0;
    int overflowNotices_ = 0;
};

// Defaults: capacity 1024 and 16 receive buffers of 4096 bytes; the constructor asks the service
// only for the device count and device 0's capabilities.
TEST_F(MidiInputTest, ConstructionSelectsDeviceZeroWithTheDefaults) {
    EXPECT_EQ(port_->DeviceID(), 0);
    EXPECT_EQ(port_->ProductName(), "Keyboard");
    EXPECT_EQ(port_->State(), kPortClosed);
    EXPECT_EQ(port_->Capacity(), 1024);
    EXPECT_EQ(port_->SysexBufferSize(), 4096);
    EXPECT_EQ(port_->SysexBufferCount(), 16);
    EXPECT_FALSE(port_->SysexOnly());
    EXPECT_EQ(port_->Error(), 0);
    EXPECT_FALSE(port_->HasCallbackContext());
    const auto calls = service_.Calls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].call, Call::InGetNumDevs);
    EXPECT_EQ(calls[1].call, Call::InGetDevCaps);
    EXPECT_EQ(calls[1].device, 0U);
}

// With only an output device the name stays empty, 0 is refused as not below a count of 0, Open
// records MMSYSERR_BADDEVICEID without raising and without a context, and Start and Close do
// nothing.
TEST_F(MidiInputTest, ConstructionWithoutAnInputDeviceLeavesAClosedPortThatNamesNothing) {
    VirtualMidiService none;
    none.AddOutputDevice("Zelton MIDI");
    std::unique_ptr<TMidiInput> port;
    ASSERT_NO_THROW(port = std::make_unique<TMidiInput>(none));
    EXPECT_EQ(port->ProductName(), "");
    EXPECT_EQ(port->State(), kPortClosed);
    EXPECT_EQ(RaisedText([&] { port->SetDeviceID(0); }), kTextInvalidDeviceId);
    port->Open();
    EXPECT_EQ(port->State(), kPortClosed);
    EXPECT_EQ(port->Error(), MMSYSERR_BADDEVICEID);
    EXPECT_FALSE(port->HasCallbackContext());
    port->Start();
    EXPECT_NO_THROW(port->Close());
}

TEST_F(MidiInputTest, ConstructionFailsWhenDeviceZeroCannotBeQueried) {
    VirtualMidiService broken;
    broken.AddInputDevice("Keyboard");
    // Fails device 0's capability query, which the constructor makes, so construction raises the
    // service's text.
    broken.FailCall(Call::InGetDevCaps, MMSYSERR_NODRIVER);
    EXPECT_EQ(RaisedText([&] { TMidiInput port(broken); }), Text(MMSYSERR_NODRIVER));
}

TEST_F(MidiInputTest, DeviceIdChecksTheCountUnsigned) {
    port_->SetDeviceID(1);
    EXPECT_EQ(port_->ProductName(), "Zelton MIDI");
    // Checked as unsigned, -1 and -2 exceed the count of 2 just as 2 and 65536 do, so each is
    // refused and the id stays 1.
    for (const int id : {2, -1, -2, 65536}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RaisedText([&] { port_->SetDeviceID(id); }), kTextInvalidDeviceId);
        EXPECT_EQ(port_->DeviceID(), 1);
    }
    // Skips no call and fails the next capability query once: the new id 0 is stored before the
    // query, while the name keeps the old device and Error() records the failure.
    service_.FailCall(Call::InGetDevCaps, MMSYSERR_NOMEM, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_->SetDeviceID(0); }), Text(MMSYSERR_NOMEM));
    EXPECT_EQ(port_->DeviceID(), 0);
    EXPECT_EQ(port_->ProductName(), "Zelton MIDI");
    EXPECT_EQ(port_->Error(), MMSYSERR_NOMEM);
}

TEST_F(MidiInputTest, ProductNameMatchesExactlyWithoutTryingAMapper) {
    service_.ClearCalls();
    port_->SetProductName("Zelton MIDI");
    EXPECT_EQ(port_->DeviceID(), zelton_);
    std::vector<std::uint32_t> queried;
    for (const auto& call : service_.Calls()) {
        if (call.call == Call::InGetDevCaps) {
            queried.push_back(call.device);
        }
    }
    // Devices are queried from 0 upward: 0 does not match, 1 does, and the DeviceID write queries
    // 1 once more; the mapper id is never tried.
    EXPECT_EQ(queried, (std::vector<std::uint32_t>{0, 1, 1}));

    // Matching is exact and case-sensitive, so the mapper's name, a lower-case name and a prefix
    // all raise, with a text that ends in a space; the selection stays on Zelton MIDI.
    for (const std::string name : {"MIDI Mapper", "keyboard", "Zelton"}) {
        EXPECT_EQ(RaisedText([&] { port_->SetProductName(name); }),
                  "MIDI Input Device " + name + " not installed ");
    }
    EXPECT_EQ(port_->ProductName(), "Zelton MIDI");
}

TEST_F(MidiInputTest, ProductNameIsIgnoredWhileLoading) {
    // While loading, the name is neither looked up nor stored and the service sees no call.
    port_->SetLoading(true);
    service_.ClearCalls();
    port_->SetProductName("Design-time name");
    EXPECT_EQ(port_->ProductName(), "Keyboard");
    EXPECT_TRUE(service_.Calls().empty());
}

TEST_F(MidiInputTest, SettingsRefusedWhileOpen) {
    OpenAndStart();
    EXPECT_EQ(RaisedText([&] { port_->SetDeviceID(1); }), kTextDeviceIdWhileOpen);
    EXPECT_EQ(RaisedText([&] { port_->SetProductName("Zelton MIDI"); }), kTextProductNameWhileOpen);
    EXPECT_EQ(RaisedText([&] { port_->SetSysexBufferSize(1); }), kTextSysexBufferSizeWhileOpen);
    EXPECT_EQ(RaisedText([&] { port_->SetSysexBufferCount(1); }), kTextSysexBufferCountWhileOpen);
    // The refused settings keep the values OpenAndStart gave them.
    EXPECT_EQ(port_->SysexBufferSize(), 16);
    EXPECT_EQ(port_->SysexBufferCount(), 2);
    // These two are taken in every state.
    EXPECT_NO_THROW(port_->SetSysexOnly(true));
    EXPECT_NO_THROW(port_->SetCapacity(10));
}

TEST_F(MidiInputTest, OpenPreparesAndAddsTheReceiveBuffersInOrder) {
    service_.ClearCalls();
    port_->Open();
    EXPECT_EQ(port_->State(), kPortOpen);
    // By default one InOpen, then all 16 prepares, then all 16 adds, each buffer queued with the
    // device.
    EXPECT_EQ(port_->ReceiveBufferCount(), 16U);
    EXPECT_EQ(service_.QueuedInputBuffers(keyboard_), 16U);
    EXPECT_EQ(
        service_.CallSequence(),
        Join({{Call::InOpen}, Repeat(Call::InPrepareHeader, 16), Repeat(Call::InAddBuffer, 16)}));
    std::vector<std::uintptr_t> prepared;
    std::vector<std::uintptr_t> added;
    for (const auto& call : service_.Calls()) {
        if (call.call == Call::InPrepareHeader) {
            prepared.push_back(call.header);
        } else if (call.call == Call::InAddBuffer) {
            added.push_back(call.header);
        }
    }
    // The headers are added in the order they were prepared.
    EXPECT_EQ(added, prepared);
    port_->Start();
    EXPECT_TRUE(service_.IsInputStarted(keyboard_));
    EXPECT_EQ(port_->Error(), 0);
}

TEST_F(MidiInputTest, ReceiveBufferSettingsTakeEffectAtTheNextOpen) {
    struct Case {
        std::uint16_t count, size;
        std::size_t prepared;
    };
    // A count or a size of 0 means no receive buffers at all; 3 by 100 prepares three.
    for (const Case& c : {Case{3, 100, 3}, Case{0, 100, 0}, Case{3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.size);
        port_->SetSysexBufferCount(c.count);
        port_->SetSysexBufferSize(c.size);
        service_.ClearCalls();
        port_->Open();
        port_->Start();
        EXPECT_EQ(service_.CountCalls(Call::InPrepareHeader), c.prepared);
        EXPECT_EQ(port_->ReceiveBufferCount(), c.prepared);
        // The drop counter keeps growing across cases on the same device, so only its change is
        // compared.
        const std::size_t dropped = service_.DroppedInput(keyboard_);
        service_.InjectSysex(keyboard_, {0xF0, 0x7D, 0x01, 0xF7});
        Deliver();
        // Without receive buffers long data cannot arrive.
        EXPECT_EQ(port_->MessageCount(), c.prepared == 0 ? 0 : 1);
        EXPECT_EQ(service_.DroppedInput(keyboard_) - dropped, c.prepared == 0 ? 1U : 0U);
        port_->Close();
    }
}

TEST_F(MidiInputTest, OpenThatFailsLeavesNothingBehindAndTheDeviceClosed) {
    struct Case {
        const char* what;
        Call failing;
        int skip;
        MMRESULT code;
        bool deviceWasOpened;
        std::size_t unprepared; // the buffers prepared before the failure
    };
    // "fourth prepare" skips three prepares, so those three are unprepared again; "sixth add"
    // fails after all 16 prepares, so all 16 are unprepared; a failed InOpen never opened the
    // device, so no InClose follows.
    const std::vector<Case> cases = {
        {"open", Call::InOpen, 0, MMSYSERR_ALLOCATED, false, 0},
        {"first prepare", Call::InPrepareHeader, 0, MMSYSERR_NOMEM, true, 0},
        {"fourth prepare", Call::InPrepareHeader, 3, MMSYSERR_NOMEM, true, 3},
        {"sixth add", Call::InAddBuffer, 5, MIDIERR_NOTREADY, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualMidiService service;
        const int device = service.AddInputDevice("Keyboard");
        TMidiInput port(service);
        // Skips c.skip matching calls and fails the next one once, so the retry below succeeds.
        service.FailCall(c.failing, c.code, c.skip, 1);
        service.ClearCalls();
        // Open reports its failures through State() and Error() rather than by raising.
        EXPECT_NO_THROW(port.Open());
        EXPECT_EQ(port.State(), kPortClosed);
        EXPECT_EQ(port.Error(), c.code);
        EXPECT_FALSE(port.HasCallbackContext());
        EXPECT_EQ(port.Buffer(), nullptr);
        EXPECT_EQ(port.ReceiveBufferCount(), 0U);
        // A device the port opened is closed again before its buffers go.
        EXPECT_FALSE(service.IsInputOpen(device));
        EXPECT_EQ(service.CountCalls(Call::InClose), c.deviceWasOpened ? 1U : 0U);
        EXPECT_EQ(service.CountCalls(Call::InUnprepareHeader), c.unprepared);
        EXPECT_EQ(service.QueuedInputBuffers(device), 0U);
        // And the port opens fine once the fault is gone.
        port.Open();
        EXPECT_EQ(port.State(), kPortOpen);
    }
}

TEST_F(MidiInputTest, OpenOfADeviceThatCannotOpenKeepsTheCode) {
    VirtualMidiService service;
    // Here the refusal comes from the device added, not from FailCall, and the port keeps its code
    // in Error().
    service.AddInputDevice("Busy", {MMSYSERR_ALLOCATED});
    TMidiInput port(service);
    port.Open();
    EXPECT_EQ(port.State(), kPortClosed);
    EXPECT_EQ(port.Error(), MMSYSERR_ALLOCATED);
}

// Close runs InReset, then one unprepare per receive buffer, two here, then InClose; the stored
// record goes with the event buffer.
TEST_F(MidiInputTest, CloseStopsReturnsAndReleasesEverythingInOrder) {
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    Deliver();
    ASSERT_EQ(port_->MessageCount(), 1);
    port_->Close();
    EXPECT_EQ(port_->State(), kPortClosed);
    EXPECT_EQ(port_->MessageCount(), 0);
    EXPECT_EQ(port_->Buffer(), nullptr);
    EXPECT_TRUE(port_->HasCallbackContext()); // kept for the next Open
    EXPECT_FALSE(service_.IsInputOpen(keyboard_));
    EXPECT_EQ(service_.CallSequence(),
              Join({{Call::InReset}, Repeat(Call::InUnprepareHeader, 2), {Call::InClose}}));
}

// The notice of the injected message is still queued when Close runs, and the reset adds more;
// processing them after Close must reach neither handler.
TEST_F(MidiInputTest, NoticesOfTheResetAndThoseStillQueuedReachNoHandler) {
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    ASSERT_TRUE(service_.WaitIdle());
    port_->Close(); // the reset hands back both receive buffers as long data
    Deliver();
    EXPECT_EQ(inputNotices_, 0);
    EXPECT_EQ(overflowNotices_, 0);
}

TEST_F(MidiInputTest, CloseThatFailsPartWayRaisesAndLeavesThePortClosed) {
    struct Case {
        const char* what;
        Call failing;
        std::vector<Call> sequence;
    };
    // A failing reset stops the sequence right there, a failing unprepare stops at the first of
    // two, and a failing close comes after everything else.
    const std::vector<Case> cases = {
        {"reset", Call::InReset, {Call::InReset}},
        {"unprepare", Call::InUnprepareHeader, {Call::InReset, Call::InUnprepareHeader}},
        {"close", Call::InClose,
         Join({{Call::InReset}, Repeat(Call::InUnprepareHeader, 2), {Call::InClose}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenAndStart();
        service_.FailCall(c.failing, MMSYSERR_ERROR, 0, 1);
        EXPECT_EQ(RaisedText([&] { port_->Close(); }), Text(MMSYSERR_ERROR));
        // In each case Close raises the service's text yet reports the port as closed.
        EXPECT_EQ(port_->State(), kPortClosed);
        EXPECT_EQ(port_->Error(), MMSYSERR_ERROR);
        EXPECT_EQ(service_.CallSequence(), c.sequence);
        // The device left open is finished off by the next Open.
        port_->Open();
        EXPECT_EQ(port_->State(), kPortOpen);
        // The reopened port starts with an empty buffer.
        EXPECT_EQ(port_->MessageCount(), 0);
        port_->Close();
        EXPECT_FALSE(service_.IsInputOpen(keyboard_));
    }
}

// The failed InClose leaves the device open in the service; destroying the port closes it.
TEST_F(MidiInputTest, DestructionClosesTheDeviceEvenAfterAFailedClose) {
    OpenAndStart();
    service_.FailCall(Call::InClose, MMSYSERR_ERROR, 0, 1);
    EXPECT_FALSE(RaisedText([&] { port_->Close(); }).empty());
    EXPECT_TRUE(service_.IsInputOpen(keyboard_));
    port_.reset();
    EXPECT_FALSE(service_.IsInputOpen(keyboard_));
}

// A failed Start raises and records the code but leaves the port open; a later Start that succeeds
// sets Error() back to 0.
TEST_F(MidiInputTest, StartRaisesTheServiceText) {
    port_->Open();
    service_.FailCall(Call::InStart, MIDIERR_NOTREADY, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_->Start(); }), Text(MIDIERR_NOTREADY));
    EXPECT_EQ(port_->Error(), MIDIERR_NOTREADY);
    EXPECT_EQ(port_->State(), kPortOpen);
    // A code the service has no text for.
    service_.FailCall(Call::InStart, 0x7777, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_->Start(); }), "Specified error number is out of range");
    port_->Start();
    EXPECT_TRUE(service_.IsInputStarted(keyboard_));
    EXPECT_EQ(port_->Error(), 0);
}

// Neither Start nor Close on a closed port makes any service call.
TEST_F(MidiInputTest, StartAndCloseOnAPortThatIsNotOpenDoNothing) {
    service_.ClearCalls();
    port_->Start();
    port_->Close();
    EXPECT_TRUE(service_.Calls().empty());
    EXPECT_EQ(port_->MessageCount(), 0);
}

TEST_F(MidiInputTest, WhatTheCallbackStores) {
    struct Case {
        const char* what;
        std::uint8_t status, data1, data2;
        bool stored;
    };
    // Only timing clock and active sensing are dropped before the buffer, with no notice; each
    // other status here, system real-time start, continue and stop and reset among them, is stored
    // with one notice.
    const std::vector<Case> cases = {
        {"timing clock", 0xF8, 0, 0, false}, {"active sensing", 0xFE, 0, 0, false},
        {"start", 0xFA, 0, 0, true},         {"continue", 0xFB, 0, 0, true},
        {"stop", 0xFC, 0, 0, true},          {"note on", 0x90, 0x3C, 0x64, true},
        {"reset", 0xFF, 0, 0, true},
    };
    OpenAndStart();
    std::uint16_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int notices = inputNotices_;
        service_.InjectShort(keyboard_, c.status, c.data1, c.data2);
        Deliver();
        // Running count of the records expected after each case.
        expected += c.stored ? 1 : 0;
        EXPECT_EQ(port_->MessageCount(), expected);
        EXPECT_EQ(inputNotices_, notices + (c.stored ? 1 : 0));
    }
}

// The bytes 0x90, 0x3C, 0x64 pack lowest first into 0x643C90, the timestamp is the 1500 injected,
// and header 0 marks a short message.
TEST_F(MidiInputTest, ARecordHoldsTimestampPackedMessageAndNoHeader) {
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64, 1500);
    Deliver();
    const auto records = Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].timestamp, 1500U);
    EXPECT_EQ(records[0].shortMessage, 0x643C90U);
    EXPECT_EQ(records[0].header, 0U);
}

// Measured from before OpenAndStart, elapsed bounds any timestamp counted from Start.
TEST_F(MidiInputTest, TimestampsCountFromStart) {
    const auto started = std::chrono::steady_clock::now();
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x80, 0x3C, 0x00);
    Deliver();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_LE(records[0].timestamp, static_cast<std::uint32_t>(elapsed.count()));
}

// The flag set between two deliveries keeps the earlier note, drops the next short message and
// stores the system-exclusive one with short message 0 and header 1; cleared again, the next short
// message is stored, making three.
TEST_F(MidiInputTest, SysexOnlyDropsShortMessagesFromTheNextMessageOn) {
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    Deliver();
    port_->SetSysexOnly(true);
    service_.InjectShort(keyboard_, 0x80, 0x3C, 0x00);
    service_.InjectSysex(keyboard_, {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7});
    Deliver();
    const auto records = Records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].shortMessage, 0x643C90U);
    EXPECT_EQ(records[1].shortMessage, 0U);
    EXPECT_EQ(records[1].header, 1U);
    port_->SetSysexOnly(false);
    service_.InjectShort(keyboard_, 0x80, 0x3C, 0x00);
    Deliver();
    EXPECT_EQ(port_->MessageCount(), 3);
}

// Three buffers of 8 bytes: the first message fills buffer 1 exactly, the 10-byte one puts 8 bytes
// in buffer 2 and the last 2 in buffer 3, and the third message finds no buffer queued, so it is
// dropped.
TEST_F(MidiInputTest, SysexLandsInTheReceiveBuffersWhichAreGivenOnlyOnce) {
    OpenAndStart(3, 8);
    const Bytes first = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};
    const Bytes longer = {0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF7};
    service_.InjectSysex(keyboard_, first);
    service_.InjectSysex(keyboard_, longer); // fills buffer 2 and goes on in buffer 3
    service_.InjectSysex(keyboard_, first);  // no buffer left: lost
    Deliver();
    const auto records = Records();
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0].header, 1U);
    EXPECT_EQ(records[1].header, 2U);
    EXPECT_EQ(records[2].header, 3U);
    auto bytes = [&](const BufferedEvent& record) {
        // LongData gives the bytes the device wrote into the record's receive buffer.
        const auto data = port_->LongData(record);
        return Bytes(data.begin(), data.end());
    };
    EXPECT_EQ(bytes(records[0]), first);
    EXPECT_EQ(bytes(records[1]), Bytes(longer.begin(), longer.begin() + 8));
    EXPECT_EQ(bytes(records[2]), Bytes(longer.begin() + 8, longer.end()));
    EXPECT_EQ(service_.DroppedInput(keyboard_), 1U);
    // Used buffers are not queued again, so none are left with the device.
    EXPECT_EQ(service_.QueuedInputBuffers(keyboard_), 0U);
}

// With capacity 1024, messages 1 to 1024 are stored with one input notice each and no overflow;
// the 1025th is lost with one overflow notice, and the clock message is filtered before the
// buffer.
TEST_F(MidiInputTest, TheRecordAfterCapacityIsLostWithAnOverflowNotice) {
    port_->SetCapacity(1024);
    OpenAndStart();
    for (int i = 0; i < 1023; ++i) {
        service_.InjectShort(keyboard_, 0xB0, 1, static_cast<std::uint8_t>(i & 0x7F));
    }
    Deliver();
    EXPECT_EQ(port_->MessageCount(), 1023);
    EXPECT_EQ(inputNotices_, 1023);

    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64); // the 1024th
    Deliver();
    EXPECT_EQ(port_->MessageCount(), port_->Buffer()->Capacity());
    EXPECT_EQ(overflowNotices_, 0);

    service_.InjectShort(keyboard_, 0x80, 0x3C, 0x00);
    service_.InjectShort(keyboard_, 0xF8); // filtered before the buffer: no notice at all
    Deliver();
    EXPECT_EQ(port_->MessageCount(), 1024);
    EXPECT_EQ(inputNotices_, 1024);
    EXPECT_EQ(overflowNotices_, 1);
    // The last place still holds the 1024th message, not the lost one.
    EXPECT_EQ(port_->Buffer()->Event(1023).shortMessage, 0x643C90U);
}

TEST_F(MidiInputTest, ACapacityWithoutABufferOpensButStoresNothing) {
    // 0 and 5462, one above the 5461 the largest setting yields, give no buffer: the port opens
    // and starts but stores nothing and raises no notice.
    for (const std::uint16_t capacity : {std::uint16_t{0}, std::uint16_t{5462}}) {
        SCOPED_TRACE(capacity);
        port_->SetCapacity(capacity);
        OpenAndStart();
        EXPECT_EQ(port_->Buffer(), nullptr);
        service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
        Deliver();
        EXPECT_EQ(port_->MessageCount(), 0);
        EXPECT_EQ(inputNotices_ + overflowNotices_, 0);
        port_->Close();
    }
    port_->SetCapacity(EventBuffer::kMaxCapacity);
    OpenAndStart();
    ASSERT_NE(port_->Buffer(), nullptr);
    // The maximum setting gives a buffer of 5461 places.
    EXPECT_EQ(port_->Buffer()->Capacity(), 5461);
}

TEST_F(MidiInputTest, HandlersRunOnThePortsThreadOnlyWhileOpenWithData) {
    const auto portThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    // Replaces the fixture's counting handler to record the thread and see that each notice finds
    // at least one record.
    port_->OnMidiInput = [&](TMidiInput* sender) {
        ranOn.push_back(std::this_thread::get_id());
        EXPECT_GT(sender->MessageCount(), 0);
    };
    OpenAndStart();
    for (int i = 0; i < 5; ++i) {
        service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    }
    // Runs the event loop on this thread until five notices have been handled, so each handler
    // call runs on the test's own thread.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ranOn.size() == 5; }));
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(5, portThread));
}

// Input injected after Open but before Start is dropped by the service and counted there.
TEST_F(MidiInputTest, InputBeforeStartIsNotDelivered) {
    port_->Open();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    Deliver();
    EXPECT_EQ(port_->MessageCount(), 0);
    EXPECT_EQ(service_.DroppedInput(keyboard_), 1U);
}

TEST_F(MidiInputTest, ReadingRecordsMakesRoomForMoreAndNeedsAnOpenPort) {
    BufferedEvent event;
    // ReadEvent on a closed port returns false.
    EXPECT_FALSE(port_->ReadEvent(event));
    port_->SetCapacity(2);
    OpenAndStart();
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64, 10);
    service_.InjectShort(keyboard_, 0xB2, 0x4A, 0x01, 11);
    service_.InjectShort(keyboard_, 0x80, 0x3C, 0x00, 12); // the buffer is full: lost
    Deliver();
    EXPECT_EQ(overflowNotices_, 1);
    // Reading takes the oldest record, timestamp 10, and frees a place.
    ASSERT_TRUE(port_->ReadEvent(event));
    EXPECT_EQ(event.shortMessage, 0x643C90U);
    EXPECT_EQ(event.timestamp, 10U);
    EXPECT_EQ(port_->MessageCount(), 1);
    // The freed place takes this message without a second overflow notice.
    service_.InjectShort(keyboard_, 0x81, 0x3C, 0x00, 13); // stored in the freed place
    Deliver();
    EXPECT_EQ(overflowNotices_, 1);
    std::vector<std::uint32_t> read;
    while (port_->ReadEvent(event)) {
        read.push_back(event.shortMessage);
    }
    // The rest come out oldest first: the 0xB2 message, then 0x81.
    EXPECT_EQ(read, (std::vector<std::uint32_t>{0x014AB2U, 0x003C81U}));
    EXPECT_EQ(port_->MessageCount(), 0);
    service_.InjectShort(keyboard_, 0x90, 0x3C, 0x64);
    Deliver();
    port_->Close();
    EXPECT_FALSE(port_->ReadEvent(event)) << "what was stored goes with the close";
}

} // namespace
} // namespace zelton::midi
