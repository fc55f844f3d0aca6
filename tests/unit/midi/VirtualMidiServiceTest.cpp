/*
 * Drives the in-memory MIDI service through the same Windows-style calls the ports use. It covers
 * device counting and the mapper, single opening, scripted call failures, long-message headers
 * with done reports from the service's own thread, wire time order, input buffer reset and error
 * texts. Each test case gets a fresh service and a Received record. Record is the callback passed
 * at every open, with the Received address as its instance value, so a test can read back what was
 * reported and on which thread. Headers go prepare, send or add, done, then unprepare, and a close
 * is refused while a buffer is still out.
 */
#include "midi/virtual/VirtualMidiService.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zelton::midi {
namespace {

using Call = VirtualMidiService::Call;

// Everything the callback saw, in order; the three vectors grow together, one entry per report, so
// index i in each describes the same report.
struct Received {
    std::vector<std::uint32_t> messages;
    std::vector<std::uintptr_t> params;
    std::vector<std::thread::id> threads;
};

// Has the callback shape the service calls. The instance is the Received address given at open.
// Only the message, the first parameter (the header pointer for done and long-data reports) and
// the calling thread are kept.
void Record(std::uintptr_t, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
            std::uintptr_t) {
    auto* received = reinterpret_cast<Received*>(instance);
    received->messages.push_back(message);
    received->params.push_back(param1);
    received->threads.push_back(std::this_thread::get_id());
}

class VirtualMidiServiceTest : public ::testing::Test {
protected:
    // Opens an output with Record and received_. A failed open marks the test failed without
    // stopping it, and the handle comes back as the service left it, kNoMidiOut when it wrote
    // none.
    HMIDIOUT OpenOut(std::uint32_t device) {
        HMIDIOUT handle = kNoMidiOut;
        EXPECT_EQ(service_.midiOutOpen(&handle, device, &Record,
                                       reinterpret_cast<std::uintptr_t>(&received_),
                                       CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        return handle;
    }

    // A new service for each test, with no devices until the test adds them.
    VirtualMidiService service_;
    Received received_;
};

// With no devices the mapper still reports its caps but cannot be opened, and id 0 is out of
// range. Once a device exists, opening the mapper claims device 0, so a direct open of 0 is
// refused as allocated. The second close of the same handle is an invalid handle.
TEST_F(VirtualMidiServiceTest, DevicesAndTheMapper) {
    EXPECT_EQ(service_.midiOutGetNumDevs(), 0U);
    MIDIOUTCAPS caps;
    ASSERT_EQ(service_.midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname.data(), "MIDI Mapper");
    HMIDIOUT handle = kNoMidiOut;
    EXPECT_EQ(service_.midiOutOpen(&handle, MIDI_MAPPER, &Record, 0, CALLBACK_FUNCTION),
              MIDIERR_NODEVICE);
    EXPECT_EQ(service_.midiOutOpen(&handle, 0, &Record, 0, CALLBACK_FUNCTION),
              MMSYSERR_BADDEVICEID);

    service_.AddOutputDevice("A");
    EXPECT_EQ(service_.midiOutGetNumDevs(), 1U);
    const HMIDIOUT mapped = OpenOut(MIDI_MAPPER);
    EXPECT_TRUE(service_.IsOutputOpen(0));
    // A device is open once at a time.
    EXPECT_EQ(service_.midiOutOpen(&handle, 0, &Record, 0, CALLBACK_FUNCTION), MMSYSERR_ALLOCATED);
    EXPECT_EQ(service_.midiOutClose(mapped), MMSYSERR_NOERROR);
    EXPECT_EQ(received_.messages, (std::vector<std::uint32_t>{MOM_OPEN, MOM_CLOSE}));
    EXPECT_EQ(service_.midiOutClose(mapped), MMSYSERR_INVALHANDLE);
}

TEST_F(VirtualMidiServiceTest, FailuresCountSkipsAndTimesAndChangeNothing) {
    service_.AddOutputDevice("A");
    // Skips one open and fails the next two. Traced: the first open succeeds, the second and third
    // return NOMEM without writing the handle or opening the device, and the fourth succeeds.
    // Calls() logs every call, so entry 2 (after open and close) is the first failed open.
    service_.FailCall(Call::OutOpen, MMSYSERR_NOMEM, 1, 2);
    const HMIDIOUT first = OpenOut(0);
    ASSERT_EQ(service_.midiOutClose(first), MMSYSERR_NOERROR);
    HMIDIOUT handle = kNoMidiOut;
    EXPECT_EQ(service_.midiOutOpen(&handle, 0, &Record, 0, CALLBACK_FUNCTION), MMSYSERR_NOMEM);
    EXPECT_EQ(service_.midiOutOpen(&handle, 0, &Record, 0, CALLBACK_FUNCTION), MMSYSERR_NOMEM);
    EXPECT_EQ(handle, kNoMidiOut);
    EXPECT_FALSE(service_.IsOutputOpen(0));
    const HMIDIOUT again = OpenOut(0);
    EXPECT_NE(again, kNoMidiOut);
    const auto calls = service_.Calls();
    ASSERT_GE(calls.size(), 3U);
    EXPECT_EQ(calls[2].result, MMSYSERR_NOMEM);
}

// Holding done reports keeps the buffer counted as playing after its bytes reach the wire, so
// unprepare and close are both refused until the report is released and the service goes idle.
TEST_F(VirtualMidiServiceTest, LongMessagesGoOutAndAreReportedDoneFromTheServiceThread) {
    service_.AddOutputDevice("A");
    const HMIDIOUT handle = OpenOut(0);
    std::uint8_t bytes[] = {0xF0, 0x01, 0xF7};
    MIDIHDR header;
    header.lpData = bytes;
    header.dwBufferLength = sizeof bytes;
    EXPECT_EQ(service_.midiOutLongMsg(handle, &header, sizeof header), MIDIERR_UNPREPARED);
    ASSERT_EQ(service_.midiOutPrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    // 12 is not the header size, so prepare refuses it.
    EXPECT_EQ(service_.midiOutPrepareHeader(handle, &header, 12), MMSYSERR_INVALPARAM);
    service_.HoldDoneReports(true);
    ASSERT_EQ(service_.midiOutLongMsg(handle, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_TRUE(service_.WaitForWire(0, 1));
    EXPECT_EQ(service_.HeldDoneReports(), 1U);
    EXPECT_EQ(service_.midiOutUnprepareHeader(handle, &header, sizeof header),
              MIDIERR_STILLPLAYING);
    EXPECT_EQ(service_.midiOutClose(handle), MIDIERR_STILLPLAYING);

    service_.ReleaseDoneReports();
    ASSERT_TRUE(service_.WaitIdle());
    EXPECT_EQ(received_.messages.back(), MOM_DONE);
    EXPECT_EQ(received_.params.back(), reinterpret_cast<std::uintptr_t>(&header));
    EXPECT_EQ(received_.threads.back(), service_.ServiceThreadId());
    EXPECT_NE(received_.threads.back(), std::this_thread::get_id());
    EXPECT_EQ(header.dwFlags & (MHDR_DONE | MHDR_INQUEUE), MHDR_DONE);
    EXPECT_EQ(service_.midiOutUnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(service_.midiOutClose(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(service_.WireMessages(0),
              (std::vector<std::vector<std::uint8_t>>{{0xF0, 0x01, 0xF7}}));
}

// Ten note-ons carrying i in the second byte. 0x3C has the top bit clear, so it is not a status
// and never reaches the wire, leaving exactly ten entries whose times never decrease.
TEST_F(VirtualMidiServiceTest, WireTimesFollowTheOrderOfSending) {
    service_.AddOutputDevice("A");
    const HMIDIOUT handle = OpenOut(0);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(service_.midiOutShortMsg(handle, 0x90 | (i << 8)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(service_.midiOutShortMsg(handle, 0x3C), MMSYSERR_INVALPARAM); // not a status
    const auto wire = service_.Wire(0);
    ASSERT_EQ(wire.size(), 10U);
    for (std::size_t i = 1; i < wire.size(); ++i) {
        EXPECT_LE(wire[i - 1].time, wire[i].time);
    }
    EXPECT_EQ(service_.midiOutClose(handle), MMSYSERR_NOERROR);
}

// An added input buffer blocks close. Reset hands it back as MIM_LONGDATA with nothing recorded,
// after which unprepare and close succeed.
TEST_F(VirtualMidiServiceTest, ResetReturnsQueuedBuffersAndCloseNeedsThemBack) {
    service_.AddInputDevice("In");
    HMIDIIN handle = kNoMidiIn;
    ASSERT_EQ(service_.midiInOpen(&handle, 0, &Record, reinterpret_cast<std::uintptr_t>(&received_),
                                  CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    std::uint8_t data[4] = {};
    MIDIHDR header;
    header.lpData = data;
    header.dwBufferLength = sizeof data;
    EXPECT_EQ(service_.midiInAddBuffer(handle, &header, sizeof header), MIDIERR_UNPREPARED);
    ASSERT_EQ(service_.midiInPrepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(service_.midiInAddBuffer(handle, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(service_.midiInClose(handle), MIDIERR_STILLPLAYING);
    ASSERT_EQ(service_.midiInReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(received_.messages.back(), MIM_LONGDATA);
    EXPECT_EQ(received_.params.back(), reinterpret_cast<std::uintptr_t>(&header));
    EXPECT_EQ(header.dwBytesRecorded, 0U);
    EXPECT_EQ(service_.midiInUnprepareHeader(handle, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(service_.midiInClose(handle), MMSYSERR_NOERROR);
}

// Codes without a service text are refused. Every text, with its terminator, fits kMaxErrorLength
// and is copied whole.
TEST_F(VirtualMidiServiceTest, ErrorTextsFitAndUnknownCodesAreRefused) {
    std::array<char, kMaxErrorLength> text{};
    for (MMRESULT code = 0; code < 128; ++code) {
        const MMRESULT result = service_.midiOutGetErrorText(code, text.data(), text.size());
        if (ServiceErrorText(code).empty()) {
            EXPECT_EQ(result, MMSYSERR_BADERRNUM) << code;
        } else {
            EXPECT_EQ(result, MMSYSERR_NOERROR) << code;
            EXPECT_LT(ServiceErrorText(code).size(), kMaxErrorLength) << code;
            EXPECT_EQ(std::string(text.data()), ServiceErrorText(code));
        }
    }
    // A five-byte buffer takes the first four characters and the terminator and still succeeds. A
    // null buffer of size zero does not.
    std::array<char, 5> small{};
    EXPECT_EQ(service_.midiInGetErrorText(MMSYSERR_ERROR, small.data(), small.size()),
              MMSYSERR_NOERROR);
    EXPECT_STREQ(small.data(), "The ");
    EXPECT_EQ(service_.midiInGetErrorText(MMSYSERR_ERROR, nullptr, 0), MMSYSERR_INVALPARAM);
}

} // namespace
} // namespace zelton::midi
