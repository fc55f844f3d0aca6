/*
 * Tests TMidiOutput against a recording VirtualMidiService with two output devices, Synth and
 * Zelton MIDI. It covers choosing a device by number or name, including the mapper id -1, and
 * opening and closing with their failure codes. It also checks that short messages are packed and
 * put on the wire. For long messages the port copies the caller's bytes into a header it prepares
 * and sends; it unprepares and releases that header once the service's done report has been
 * handled on the event loop. Later tests cover done reports that signal a failed send, messages
 * that fail or stall on the way to the wire, and how Close and the destructor treat messages still
 * pending.
 */
#include "midi/MidiOutput.h"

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

// An eight-byte system-exclusive message used as the long-message payload throughout.
const Bytes kParameterMessage = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

// The text the service gives for an error code; the port's exceptions carry the same text.
std::string Text(MMRESULT code) {
    return std::string(ServiceErrorText(code));
}

// Runs the action and returns the text of the EmidioutputError it raises ("" if none).
template <typename Action> std::string RaisedText(Action action) {
    try {
        action();
    } catch (const EmidioutputError& error) {
        return error.what();
    }
    return {};
}

class MidiOutputTest : public ::testing::Test {
protected:
    // synth_ becomes device 0 and zelton_ device 1; port_ is declared after service_, so it is
    // built with the service there and destroyed before it.
    MidiOutputTest() {
        synth_ = service_.AddOutputDevice("Synth");
        zelton_ = service_.AddOutputDevice("Zelton MIDI");
    }

    // Selects and opens device 1 by name, then clears the calls so each test sees only its own.
    void OpenZelton() {
        port_.SetProductName("Zelton MIDI");
        ASSERT_TRUE(port_.Open());
        service_.ClearCalls();
    }

    VirtualMidiService service_;
    int synth_ = 0;
    int zelton_ = 0;
    TMidiOutput port_{service_};
};

// A fresh port holds id 0 without querying, so its name stays empty even with no device at all.
TEST_F(MidiOutputTest, ConstructionSelectsNothingAndAsksTheServiceNothing) {
    VirtualMidiService empty;
    TMidiOutput port(empty);
    EXPECT_EQ(port.DeviceID(), 0);
    EXPECT_EQ(port.ProductName(), "");
    EXPECT_EQ(port.State(), kPortClosed);
    EXPECT_FALSE(port.HasCallbackContext());
    EXPECT_TRUE(empty.Calls().empty());
}

TEST_F(MidiOutputTest, DeviceIdSelectsTheDeviceAndItsName) {
    struct Case {
        int id;
        std::string name;
    };
    // -1 selects the mapper, whose name is "MIDI Mapper".
    for (const Case& c : {Case{-1, "MIDI Mapper"}, Case{0, "Synth"}, Case{1, "Zelton MIDI"}}) {
        port_.SetDeviceID(c.id);
        EXPECT_EQ(port_.DeviceID(), c.id);
        EXPECT_EQ(port_.ProductName(), c.name);
    }
}

TEST_F(MidiOutputTest, DeviceIdFailures) {
    port_.SetDeviceID(1);
    // Equal to the count: refused before any query, nothing changes.
    service_.ClearCalls();
    EXPECT_EQ(RaisedText([&] { port_.SetDeviceID(2); }), kTextInvalidDeviceId);
    // No capability query was made for the refused id.
    EXPECT_EQ(service_.CountCalls(Call::OutGetDevCaps), 0U);
    EXPECT_EQ(port_.DeviceID(), 1);

    // -2 passes the range check, the service refuses it: the number is already stored, the
    // name is not.
    EXPECT_EQ(RaisedText([&] { port_.SetDeviceID(-2); }), Text(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(port_.DeviceID(), -2);
    EXPECT_EQ(port_.ProductName(), "Zelton MIDI");
    EXPECT_EQ(port_.LastResult(), MMSYSERR_BADDEVICEID);

    // Fails the next capability query once: 0 is stored, and the name still comes from the earlier
    // device.
    service_.FailCall(Call::OutGetDevCaps, MMSYSERR_NODRIVER, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_.SetDeviceID(0); }), Text(MMSYSERR_NODRIVER));
    EXPECT_EQ(port_.DeviceID(), 0);
    EXPECT_EQ(port_.ProductName(), "Zelton MIDI");
}

TEST_F(MidiOutputTest, ProductNameTriesTheMapperFirstAndMatchesExactly) {
    service_.AddOutputDevice("MIDI Mapper"); // a device that happens to carry the mapper's name
    service_.AddOutputDevice("Synth");       // and a second device with an existing name

    // The mapper is tried first, so "MIDI Mapper" selects -1 although device 2 carries that name;
    // "Synth" matches device 0 before device 3.
    port_.SetProductName("MIDI Mapper");
    EXPECT_EQ(port_.DeviceID(), -1);
    port_.SetProductName("Synth");
    EXPECT_EQ(port_.DeviceID(), synth_); // the first match wins

    // Queried in order -1, 0, 1 until the match, then once more by the DeviceID write.
    service_.ClearCalls();
    port_.SetProductName("Zelton MIDI");
    std::vector<std::uint32_t> queried;
    for (const auto& call : service_.Calls()) {
        if (call.call == Call::OutGetDevCaps) {
            queried.push_back(call.device);
        }
    }
    EXPECT_EQ(queried, (std::vector<std::uint32_t>{MIDI_MAPPER, 0, 1, 1}));
    EXPECT_EQ(port_.DeviceID(), zelton_);
    EXPECT_EQ(port_.ProductName(), "Zelton MIDI");

    // Matching is exact: a different case, a prefix, a trailing space and the empty name all
    // raise, and the selection stays on Zelton MIDI.
    for (const std::string name : {"zelton midi", "Zelton", "Zelton MIDI ", ""}) {
        EXPECT_EQ(RaisedText([&] { port_.SetProductName(name); }),
                  "MIDI output Device " + name + " not installed");
    }
    EXPECT_EQ(port_.ProductName(), "Zelton MIDI");
}

TEST_F(MidiOutputTest, ProductNameRaisesTheServiceTextWhenAQueryFails) {
    // Skips one capability query, the mapper's, and fails the next, so the lookup of device 0
    // raises the service's text.
    service_.FailCall(Call::OutGetDevCaps, MMSYSERR_NOMEM, 1, 1);
    EXPECT_EQ(RaisedText([&] { port_.SetProductName("Zelton MIDI"); }), Text(MMSYSERR_NOMEM));
}

TEST_F(MidiOutputTest, ProductNameIsIgnoredWhileLoading) {
    port_.SetLoading(true);
    port_.SetProductName("Nothing like it");
    // While loading, the name is neither looked up nor stored and the service sees no call.
    EXPECT_EQ(port_.ProductName(), "");
    EXPECT_TRUE(service_.Calls().empty());
    // After loading, lookups work again.
    port_.SetLoading(false);
    port_.SetProductName("Zelton MIDI");
    EXPECT_EQ(port_.DeviceID(), zelton_);
}

TEST_F(MidiOutputTest, SelectionIsRefusedWhileOpen) {
    OpenZelton();
    EXPECT_EQ(RaisedText([&] { port_.SetDeviceID(0); }), kTextDeviceIdWhileOpen);
    EXPECT_EQ(RaisedText([&] { port_.SetProductName("Synth"); }), kTextProductNameWhileOpen);
    EXPECT_EQ(port_.DeviceID(), zelton_);
    // The refused settings reach the service with no call.
    EXPECT_TRUE(service_.Calls().empty());
}

TEST_F(MidiOutputTest, OpenOpensTheSelectedDeviceWithTheCallback) {
    port_.SetProductName("Zelton MIDI");
    service_.ClearCalls();
    EXPECT_TRUE(port_.Open());
    EXPECT_EQ(port_.State(), kPortOpen);
    EXPECT_TRUE(port_.HasCallbackContext());
    EXPECT_TRUE(service_.IsOutputOpen(zelton_));
    const auto calls = service_.Calls();
    // Open makes exactly one call: OutOpen for device 1 with a function callback, and it creates
    // the callback context.
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].call, Call::OutOpen);
    EXPECT_EQ(calls[0].device, 1U);
    EXPECT_EQ(calls[0].value, CALLBACK_FUNCTION);
}

TEST_F(MidiOutputTest, OpenThatFailsReturnsFalseAndKeepsNoContext) {
    struct Case {
        const char* what;
        MMRESULT code;
        bool byDevice;
    };
    // A busy device refuses by itself, while the service refusal comes from FailCall; either way
    // Open returns false without raising, stays closed, keeps no context and keeps the code.
    for (const Case& c : {Case{"device busy", MMSYSERR_ALLOCATED, true},
                          Case{"service refuses", MMSYSERR_NOMEM, false}}) {
        SCOPED_TRACE(c.what);
        VirtualMidiService service;
        service.AddOutputDevice("Zelton MIDI", {c.byDevice ? c.code : MMSYSERR_NOERROR});
        if (!c.byDevice) {
            service.FailCall(Call::OutOpen, c.code);
        }
        TMidiOutput port(service);
        port.SetProductName("Zelton MIDI");
        bool opened = true;
        EXPECT_NO_THROW(opened = port.Open());
        EXPECT_FALSE(opened);
        EXPECT_EQ(port.State(), kPortClosed);
        EXPECT_FALSE(port.HasCallbackContext());
        EXPECT_EQ(port.LastResult(), c.code);
    }
}

TEST_F(MidiOutputTest, OpenOnAnOpenPortDoesNothing) {
    OpenZelton();
    // Open on an open port returns false and makes no call.
    EXPECT_FALSE(port_.Open());
    EXPECT_EQ(port_.State(), kPortOpen);
    EXPECT_TRUE(service_.Calls().empty());
}

TEST_F(MidiOutputTest, TheMapperOpensTheFirstDevice) {
    port_.SetDeviceID(-1);
    ASSERT_TRUE(port_.Open());
    // The mapper opens device 0, so a short message lands on Synth's wire.
    port_.PutShort(0xB0, 7, 100);
    EXPECT_EQ(service_.WireMessages(synth_), (std::vector<Bytes>{{0xB0, 7, 100}}));

    // With no device at all, the mapper still names itself but cannot open, giving
    // MIDIERR_NODEVICE.
    VirtualMidiService none;
    TMidiOutput lonely(none);
    lonely.SetDeviceID(-1);
    EXPECT_EQ(lonely.ProductName(), "MIDI Mapper");
    EXPECT_FALSE(lonely.Open());
    EXPECT_EQ(lonely.LastResult(), MIDIERR_NODEVICE);
}

TEST_F(MidiOutputTest, CloseClosesAnOpenPortAndKeepsTheContext) {
    OpenZelton();
    // Close on an open port makes only OutClose and returns true.
    EXPECT_TRUE(port_.Close());
    EXPECT_EQ(port_.State(), kPortClosed);
    EXPECT_FALSE(service_.IsOutputOpen(zelton_));
    EXPECT_TRUE(port_.HasCallbackContext());
    EXPECT_EQ(service_.CallSequence(), (std::vector<Call>{Call::OutClose}));
    // The context is reused by the next Open.
    EXPECT_TRUE(port_.Open());
    EXPECT_TRUE(port_.HasCallbackContext());
}

TEST_F(MidiOutputTest, CloseOnAClosedPortReturnsFalseAndRaisesNothing) {
    bool closed = true;
    // Closing a closed port returns false and makes no call.
    EXPECT_NO_THROW(closed = port_.Close());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(service_.Calls().empty());
}

TEST_F(MidiOutputTest, CloseThatTheServiceRefusesLeavesThePortOpen) {
    OpenZelton();
    service_.FailCall(Call::OutClose, MMSYSERR_ERROR, 0, 1);
    // The refused OutClose raises, keeps the code and leaves the port open.
    EXPECT_EQ(RaisedText([&] { port_.Close(); }), Text(MMSYSERR_ERROR));
    EXPECT_EQ(port_.State(), kPortOpen);
    EXPECT_EQ(port_.LastResult(), MMSYSERR_ERROR);
    port_.PutShort(0xC0, 1, 0); // still usable
    EXPECT_TRUE(port_.Close());
}

TEST_F(MidiOutputTest, PutShortPacksTheBytesAndSendsWhatTheStatusCallsFor) {
    struct Case {
        std::uint8_t status, data1, data2;
        std::uint32_t packed;
        Bytes wire;
    };
    // Each message packs status, data1 and data2 lowest byte first, and the wire carries the bytes
    // the status calls for: three for 0xBF and 0x90, two for 0xCF, one for 0xF8.
    const std::vector<Case> cases = {
        {0xBF, 0x1F, 0x01, 0x011FBF, {0xBF, 0x1F, 0x01}}, // patch-bay merge on
        {0xCF, 0x02, 0x00, 0x0002CF, {0xCF, 0x02}},       // patch-bay input 2
        {0x90, 0x3C, 0x64, 0x643C90, {0x90, 0x3C, 0x64}},
        {0xF8, 0x00, 0x00, 0x0000F8, {0xF8}},
    };
    OpenZelton();
    for (const Case& c : cases) {
        service_.ClearCalls();
        service_.ClearWire(zelton_);
        port_.PutShort(c.status, c.data1, c.data2);
        const auto calls = service_.Calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].value, c.packed);
        EXPECT_EQ(service_.WireMessages(zelton_), std::vector<Bytes>{c.wire});
    }
}

TEST_F(MidiOutputTest, PutShortRaisesTheServiceText) {
    // Before Open, PutShort raises MMSYSERR_INVALHANDLE and records it.
    EXPECT_EQ(RaisedText([&] { port_.PutShort(0xBF, 0x1F, 1); }), Text(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(port_.LastResult(), MMSYSERR_INVALHANDLE);
    OpenZelton();
    service_.FailCall(Call::OutShortMsg, MIDIERR_NOTREADY, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_.PutShort(0xBF, 0x1F, 1); }), Text(MIDIERR_NOTREADY));
    // A failed send puts nothing on the wire.
    EXPECT_TRUE(service_.WireMessages(zelton_).empty());
}

TEST_F(MidiOutputTest, PutLongPutsExactlyTheBytesOnTheWireFromACopy) {
    OpenZelton();
    // Held done reports keep the message pending, so the copy can be checked before it is
    // released.
    service_.HoldDoneReports(true);
    {
        auto callers = std::make_unique<Bytes>(kParameterMessage);
        port_.PutLong(callers->data(), static_cast<std::uint16_t>(callers->size()));
        callers->assign(callers->size(), 0xAA); // reused, then released, right after the call
    }
    // The wire holds the original bytes although the caller's buffer was overwritten, so the port
    // sent its own copy.
    ASSERT_TRUE(service_.WaitForWire(zelton_, 1));
    EXPECT_EQ(service_.WireMessages(zelton_), std::vector<Bytes>{kParameterMessage});
    EXPECT_EQ(port_.PendingLongMessages(), 1U);
    EXPECT_EQ(service_.CallSequence(),
              (std::vector<Call>{Call::OutPrepareHeader, Call::OutLongMsg}));

    int notified = 0;
    // Set only after PutLong, the handler still runs, so it is looked up when the done notice is
    // handled.
    port_.Onmidioutput = [&](TMidiOutput* sender) {
        EXPECT_EQ(sender, &port_);
        ++notified;
    };
    // Once the report is released, the port's notice handling unprepares the header and drops the
    // copy.
    service_.ReleaseDoneReports();
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    EXPECT_EQ(notified, 1);
    const auto calls = service_.Calls();
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[2].call, Call::OutUnprepareHeader);
    EXPECT_EQ(calls[2].header, calls[0].header); // the header that was sent is the one released
}

TEST_F(MidiOutputTest, PutLongFailuresRaiseAndReleaseTheCopy) {
    struct Case {
        const char* what;
        Call failing;
        MMRESULT code;
        std::vector<Call> sequence;
    };
    // A failed prepare leaves nothing to unprepare; a failed send unprepares the header already
    // prepared; both raise and keep no pending copy.
    const std::vector<Case> cases = {
        {"prepare", Call::OutPrepareHeader, MMSYSERR_NOMEM, {Call::OutPrepareHeader}},
        {"send",
         Call::OutLongMsg,
         MIDIERR_NOTREADY,
         {Call::OutPrepareHeader, Call::OutLongMsg, Call::OutUnprepareHeader}},
    };
    OpenZelton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service_.ClearCalls();
        service_.FailCall(c.failing, c.code, 0, 1);
        EXPECT_EQ(RaisedText([&] { port_.PutLong(kParameterMessage.data(), 8); }), Text(c.code));
        EXPECT_EQ(port_.LastResult(), c.code);
        EXPECT_EQ(port_.PendingLongMessages(), 0U);
        EXPECT_EQ(service_.CallSequence(), c.sequence);
    }
    // Neither case put anything on the wire.
    EXPECT_TRUE(service_.WireMessages(zelton_).empty());
}

// A device that places its messages in time reports a message done once it left, and says so
// when an xrun may have dropped it: that is a failed send, never a sent one.
TEST_F(MidiOutputTest, AMessageReportedDoneButUnconfirmedIsAFailedSend) {
    OpenZelton();
    // From the event loop, with a handler: the handler hears of it, the copy is released.
    std::vector<std::string> failures;
    port_.OnSendFailure = [&](const std::string& text) { failures.push_back(text); };
    // Marks the next done report with this code.
    service_.ReportNextDoneAs(MIDIERR_UNCONFIRMED);
    port_.PutLong(kParameterMessage.data(), 8);
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    EXPECT_EQ(failures, std::vector<std::string>{Text(MIDIERR_UNCONFIRMED)});
    // The handler got the text and the code is recorded.
    EXPECT_EQ(port_.LastResult(), MIDIERR_UNCONFIRMED);

    // Without a handler the next call of the port raises it, before it sends anything.
    port_.OnSendFailure = nullptr;
    service_.ReportNextDoneAs(MIDIERR_LOST);
    port_.PutLong(kParameterMessage.data(), 8);
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    // Counted before the raise, to show the raising PutShort sent nothing.
    const std::size_t onWire = service_.WireMessages(zelton_).size();
    EXPECT_EQ(RaisedText([&] { port_.PutShort(0xBF, 0x1F, 0x01); }), Text(MIDIERR_LOST));
    EXPECT_EQ(service_.WireMessages(zelton_).size(), onWire);
    // Raised once: the port sends again afterwards.
    EXPECT_NO_THROW(port_.PutShort(0xBF, 0x1F, 0x01));
    // The second PutShort goes out normally.
    ASSERT_TRUE(service_.WaitForWire(zelton_, onWire + 1));

    // The pause of a paced send raises it too: the paced send ends there.
    service_.ReportNextDoneAs(MIDIERR_UNCONFIRMED);
    // Sent with no handler set, so the failure waits for the next call.
    port_.PutLong(kParameterMessage.data(), 8);
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    EXPECT_EQ(RaisedText([&] { port_.Pause(5); }), Text(MIDIERR_UNCONFIRMED));
    // The handler was removed before the later failures, so it still holds only the first.
    EXPECT_EQ(failures.size(), 1U);
    EXPECT_TRUE(port_.Close());
}

TEST_F(MidiOutputTest, AMessageTheDeviceCouldNotPutOnTheWireFailsAndIsReleased) {
    OpenZelton();
    // The device went away after the message was queued: no done report will come.
    service_.FailOnWire(MIDIERR_NODEVICE);
    // The service reports the failure from within PutLong, which raises NODEVICE and unprepares
    // the header it prepared.
    EXPECT_EQ(RaisedText([&] { port_.PutLong(kParameterMessage.data(), 8); }),
              Text(MIDIERR_NODEVICE));
    EXPECT_EQ(port_.LastResult(), MIDIERR_NODEVICE);
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
    EXPECT_EQ(service_.CallSequence(), (std::vector<Call>{Call::OutPrepareHeader, Call::OutLongMsg,
                                                          Call::OutUnprepareHeader}));
    EXPECT_TRUE(port_.Close());
    EXPECT_TRUE(service_.WireMessages(zelton_).empty());
}

TEST_F(MidiOutputTest, AMessageLateToTheWireFailsWithItsOwnTextAndStaysWithTheDevice) {
    OpenZelton();
    // With the wire stalled PutLong raises WIRETIMEOUT, but the copy stays pending and is not
    // unprepared.
    service_.StallWire(true);
    EXPECT_EQ(RaisedText([&] { port_.PutLong(kParameterMessage.data(), 8); }),
              Text(MIDIERR_WIRETIMEOUT));
    EXPECT_EQ(port_.LastResult(), MIDIERR_WIRETIMEOUT);
    // The device still holds the header: the copy stays, and nothing unprepares it.
    EXPECT_EQ(port_.PendingLongMessages(), 1U);
    EXPECT_EQ(service_.CallSequence(),
              (std::vector<Call>{Call::OutPrepareHeader, Call::OutLongMsg}));

    // Once the stall ends, the message reaches the wire and its header is unprepared exactly once.
    service_.StallWire(false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    EXPECT_EQ(service_.WireMessages(zelton_), std::vector<Bytes>{kParameterMessage});
    EXPECT_EQ(service_.CountCalls(Call::OutUnprepareHeader), 1U);
    EXPECT_TRUE(port_.Close());
}

// A closed port raises MMSYSERR_INVALHANDLE and a length of 0 raises MMSYSERR_INVALPARAM; neither
// keeps a copy.
TEST_F(MidiOutputTest, PutLongOnAClosedPortOrWithoutBytesIsRefused) {
    EXPECT_EQ(RaisedText([&] { port_.PutLong(kParameterMessage.data(), 8); }),
              Text(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
    OpenZelton();
    EXPECT_EQ(RaisedText([&] { port_.PutLong(kParameterMessage.data(), 0); }),
              Text(MMSYSERR_INVALPARAM));
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
    EXPECT_TRUE(service_.WireMessages(zelton_).empty());
}

TEST_F(MidiOutputTest, PutMidiEventNeedsAnOpenPortAndSendsShortOrLong) {
    EXPECT_EQ(RaisedText([&] {
                  // Before Open, PutMidiEvent raises kTextOutputNotOpen and makes no service call.
                  port_.PutMidiEvent({0x90, 1, 2, 0, nullptr});
              }),
              kTextOutputNotOpen);
    EXPECT_TRUE(service_.Calls().empty());
    OpenZelton();
    // An event with length 0 and no data goes out as a short message; one with a length and data
    // as a long one.
    port_.PutMidiEvent({0x90, 0x3C, 0x64, 0, nullptr});
    port_.PutMidiEvent({0, 0, 0, 8, kParameterMessage.data()});
    ASSERT_TRUE(service_.WaitForWire(zelton_, 2));
    EXPECT_EQ(service_.WireMessages(zelton_),
              (std::vector<Bytes>{{0x90, 0x3C, 0x64}, kParameterMessage}));
}

TEST_F(MidiOutputTest, AnErrorWithoutServiceTextReadsOutOfRange) {
    OpenZelton();
    // A code without service text gives the fallback text.
    service_.FailCall(Call::OutShortMsg, 0x7777, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_.PutShort(0x90, 1, 1); }),
              "Specified error number is out of range");
    // So does a failing error-text lookup for a code that has a text.
    service_.FailCall(Call::OutShortMsg, MMSYSERR_ERROR, 0, 1);
    service_.FailCall(Call::OutGetErrorText, MMSYSERR_INVALPARAM, 0, 1);
    EXPECT_EQ(RaisedText([&] { port_.PutShort(0x90, 1, 1); }),
              "Specified error number is out of range");
}

TEST_F(MidiOutputTest, DoneNoticesOfABulkSendReleaseEveryHeaderInOrderOnThePortsThread) {
    OpenZelton();
    const auto portThread = std::this_thread::get_id();
    std::vector<std::thread::id> notifiedOn;
    port_.Onmidioutput = [&](TMidiOutput*) { notifiedOn.push_back(std::this_thread::get_id()); };
    Bytes message = kParameterMessage;
    // Seventeen messages, byte 4 set to 35 through 51 to tell them apart.
    for (std::uint8_t i = 0; i < 17; ++i) {
        message[4] = static_cast<std::uint8_t>(35 + i);
        port_.PutLong(message.data(), 8);
    }
    // Without the event loop running, the copies stay: a bulk send processes no events.
    ASSERT_TRUE(service_.WaitIdle());
    // All 17 done reports were delivered, yet no copy is released until events run.
    EXPECT_EQ(port_.PendingLongMessages(), 17U);
    EXPECT_EQ(service_.DoneReportsDelivered(), 17U);

    // Running events releases all 17, each with one notice on the test's thread.
    ASSERT_TRUE(ProcessEventsUntil([&] { return port_.PendingLongMessages() == 0; }));
    EXPECT_EQ(notifiedOn, std::vector<std::thread::id>(17, portThread));
    std::vector<std::uintptr_t> sent;
    std::vector<std::uintptr_t> released;
    for (const auto& call : service_.Calls()) {
        if (call.call == Call::OutLongMsg) {
            sent.push_back(call.header);
        } else if (call.call == Call::OutUnprepareHeader) {
            released.push_back(call.header);
        }
    }
    // Headers are unprepared in the order they were sent.
    EXPECT_EQ(released, sent);
    const auto wire = service_.WireMessages(zelton_);
    ASSERT_EQ(wire.size(), 17U);
    for (std::size_t i = 0; i < wire.size(); ++i) {
        // The wire order matches the send order.
        EXPECT_EQ(wire[i][4], 35 + i);
    }
}

TEST_F(MidiOutputTest, CloseWaitsForLongMessagesStillWithTheService) {
    OpenZelton();
    // Done reports come from the service's thread, so Close regularly finds one outstanding.
    for (int round = 0; round < 50; ++round) {
        // Close right after PutLong often finds the done report outstanding; it still succeeds and
        // leaves nothing pending.
        port_.PutLong(kParameterMessage.data(), 8);
        ASSERT_TRUE(port_.Close());
        EXPECT_EQ(port_.PendingLongMessages(), 0U);
        ASSERT_TRUE(port_.Open());
    }
    // All 50 messages reached the wire and each round closed the device once.
    EXPECT_EQ(service_.WireMessages(zelton_).size(), 50U);
    EXPECT_EQ(service_.CountCalls(Call::OutClose), 50U);
}

TEST_F(MidiOutputTest, CloseIsRefusedWhileAMessageStaysPendingAndWorksOnceItIsDone) {
    OpenZelton();
    // Held done reports keep the message pending across the Close below.
    service_.HoldDoneReports(true);
    port_.PutLong(kParameterMessage.data(), 8);
    ASSERT_TRUE(service_.WaitForWire(zelton_, 1));
    // With a message pending, Close raises MIDIERR_STILLPLAYING and keeps the port open.
    EXPECT_EQ(RaisedText([&] { port_.Close(); }), Text(MIDIERR_STILLPLAYING));
    EXPECT_EQ(port_.State(), kPortOpen);
    EXPECT_EQ(port_.PendingLongMessages(), 1U);

    service_.ReleaseDoneReports();
    // After the release, Close succeeds and the copy is gone.
    EXPECT_TRUE(port_.Close());
    EXPECT_EQ(port_.PendingLongMessages(), 0U);
}

TEST_F(MidiOutputTest, DestructionClosesAnOpenPort) {
    {
        // Destroying this port closes its device, and the pending long message still reaches the
        // wire.
        TMidiOutput port(service_);
        port.SetProductName("Synth");
        ASSERT_TRUE(port.Open());
        port.PutLong(kParameterMessage.data(), 8);
    }
    EXPECT_FALSE(service_.IsOutputOpen(synth_));
    EXPECT_EQ(service_.WireMessages(synth_), std::vector<Bytes>{kParameterMessage});
}

TEST_F(MidiOutputTest, DestructionOfAPortWhoseDeviceWillNotCloseLeavesItsMemoryToTheService) {
    {
        TMidiOutput port(service_);
        port.SetProductName("Synth");
        ASSERT_TRUE(port.Open());
        // The held report keeps the message pending when the port goes out of scope, so the device
        // does not close.
        service_.HoldDoneReports(true);
        port.PutLong(kParameterMessage.data(), 8);
    }
    // The late done report goes into memory that is still there (the sanitizers would tell).
    service_.ReleaseDoneReports();
    ASSERT_TRUE(service_.WaitIdle());
    // The late done report was delivered after the port was destroyed.
    EXPECT_EQ(service_.DoneReportsDelivered(), 1U);
    // Runs any events still queued from the destroyed port.
    test::ProcessPendingEvents();
}

} // namespace
} // namespace zelton::midi
