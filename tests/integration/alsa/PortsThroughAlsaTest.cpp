// The output and input ports over the system MIDI service with a real kernel sequencer: what
// they list and under which names, what reaches a receiving client and the cable of a raw MIDI
// device byte for byte, what they store of what a client or a device plays, and a device that
// is unplugged while the ports use it. Runs inside the test guest.

#include "AlsaClient.h"
#include "AlsaTestSupport.h"
#include "EventLoop.h"
#include "JackTestSupport.h"
#include "midi/MidiInput.h"
#include "midi/MidiOutput.h"
#include "midi/rtmidi/RtMidiService.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <thread>
#include <unistd.h>

namespace zelton::midi {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
namespace alsa = zelton::test;

const Bytes kParameter = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};

std::string ClientName(const char* role) {
    return "zelton-" + std::string(role) + "-" + std::to_string(::getpid());
}

std::string OwnClientPrefix() {
    return "zelton-" + std::to_string(::getpid()) + " ";
}

// A System Exclusive message of `length` bytes whose data bytes count up.
Bytes LongSysex(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 0x80);
    }
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// Polls `condition` until it holds or `timeout` passed.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<std::string> OutputNames(MidiService& service) {
    TMidiOutput output(service);
    std::vector<std::string> names;
    const std::uint32_t count = service.midiOutGetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        output.SetDeviceID(static_cast<int>(id));
        names.push_back(output.ProductName());
    }
    return names;
}

std::vector<std::string> InputNames(MidiService& service) {
    std::vector<std::string> names;
    const std::uint32_t count = service.midiInGetNumDevs();
    TMidiInput input(service);
    for (std::uint32_t id = 0; id < count; ++id) {
        input.SetDeviceID(static_cast<int>(id));
        names.push_back(input.ProductName());
    }
    return names;
}

Bytes RecordBytes(const TMidiInput& input, std::uint16_t index) {
    const auto data = input.LongData(input.Buffer()->Event(index));
    return Bytes(data.begin(), data.end());
}

// The records of an open input, one a line, for a failure message.
std::string DescribeRecords(const TMidiInput& input) {
    std::string text;
    const EventBuffer* buffer = input.Buffer();
    for (std::uint16_t i = 0; buffer != nullptr && i < buffer->EventCount(); ++i) {
        const BufferedEvent& event = buffer->Event(i);
        char line[96];
        if (event.header == 0) {
            std::snprintf(line, sizeof line, "%u ms: short %06X\n", event.timestamp,
                          event.shortMessage);
        } else {
            const Bytes bytes = RecordBytes(input, i);
            std::snprintf(line, sizeof line, "%u ms: %zu bytes %02X .. %02X\n", event.timestamp,
                          bytes.size(), bytes.empty() ? 0 : bytes.front(),
                          bytes.empty() ? 0 : bytes.back());
        }
        text += line;
    }
    return text;
}

class PortsThroughAlsa : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(alsa::HasVirmidiCard())
            << "no kernel sequencer with the virmidi card: this test runs inside the guest";
    }

    // ALSA only: JACK runs nowhere in the guest, and its ports are not what is tested here.
    RtMidiService service_{{"", true, false}};
};

// Tests that also talk to sequencer clients of other processes (zelton-alsa-sink and -source).
// They are kept apart because ThreadSanitizer cannot follow a process that starts a child while
// threads of its own run (QProcess forks): under it only the tests above run.
class PortsThroughAlsaWithClients : public PortsThroughAlsa {};

TEST_F(PortsThroughAlsa, TheKernelPortsAreListedByNameWithoutTheirAddresses) {
    const std::vector<std::string> kernelPorts = {
        "Midi Through:Midi Through Port-0", alsa::VirmidiPortName(0), alsa::VirmidiPortName(1),
        alsa::VirmidiPortName(2), alsa::VirmidiPortName(3)};
    // Our own clients (the listers, and this open input) are no devices.
    TMidiInput input(service_);
    input.SetProductName(alsa::VirmidiPortName(3));
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());

    EXPECT_EQ(OutputNames(service_), kernelPorts);
    EXPECT_EQ(InputNames(service_), kernelPorts);
    input.Close();
}

TEST_F(PortsThroughAlsaWithClients, ADevicePluggedInAgainUnderAnotherAddressKeepsItsName) {
    const std::string client = ClientName("sink");
    std::string firstName;
    {
        alsa::JackSink first(ZELTON_ALSA_SINK_PROGRAM, client);
        ASSERT_TRUE(first.Start(0, 20s));
        firstName = first.PortName();
        static_cast<void>(first.Finish(5s));
    }
    // Another client takes the address the first one had, as happens while a device is away.
    alsa::JackSource other(ZELTON_ALSA_SOURCE_PROGRAM, ClientName("other"));
    ASSERT_TRUE(other.Start(20s));
    alsa::JackSink second(ZELTON_ALSA_SINK_PROGRAM, client);
    ASSERT_TRUE(second.Start(0, 20s));
    ASSERT_EQ(second.PortName(), firstName);

    // The name the user chose while the first one was there still finds the device.
    TMidiOutput output(service_);
    output.SetProductName(firstName);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    // Listed once, and this program's own clients (the open output among them) not at all.
    const std::vector<std::string> names = OutputNames(service_);
    EXPECT_EQ(std::count(names.begin(), names.end(), firstName), 1) << firstName;
    for (const std::string& name : names) {
        EXPECT_NE(name.rfind(OwnClientPrefix(), 0), 0U) << name;
    }
    EXPECT_TRUE(output.Close());
    const alsa::SinkReport report = second.Finish(5s);
    ASSERT_EQ(report.arrivals.size(), 1U) << report.errors;
    EXPECT_EQ(report.arrivals[0].bytes, kParameter);
}

// Two interfaces of the same make have the same name; ALSA tells them apart only by address.
TEST_F(PortsThroughAlsaWithClients, TwoDevicesOfTheSameNameCanBothBeChosen) {
    const std::string client = ClientName("twin");
    alsa::JackSink first(ZELTON_ALSA_SINK_PROGRAM, client);
    ASSERT_TRUE(first.Start(0, 20s));
    alsa::JackSink second(ZELTON_ALSA_SINK_PROGRAM, client);
    ASSERT_TRUE(second.Start(0, 20s));
    ASSERT_EQ(first.PortName(), second.PortName());
    const std::string secondName = second.PortName() + " (2)";
    const std::vector<std::string> names = OutputNames(service_);
    EXPECT_EQ(std::count(names.begin(), names.end(), first.PortName()), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), secondName), 1);

    TMidiOutput output(service_);
    output.SetProductName(secondName);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(first.Finish(5s).arrivals.size(), 0U);
    const alsa::SinkReport report = second.Finish(5s);
    ASSERT_EQ(report.arrivals.size(), 1U) << report.errors;
    EXPECT_EQ(report.arrivals[0].bytes, kParameter);
}

TEST_F(PortsThroughAlsaWithClients, TheWatchTellsOfADeviceComingAndGoing) {
    std::atomic<int> told{0};
    ASSERT_TRUE(service_.WatchDevices([&] { told.fetch_add(1); }))
        << "the sequencer's announcements could not be read";
    const auto toldSince = [&](int seen) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (told.load() == seen && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return told.load() != seen;
    };
    int seen = told.load();
    std::string name;
    {
        alsa::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, ClientName("plugged"));
        ASSERT_TRUE(sink.Start(0, 20s));
        name = sink.PortName();
        EXPECT_TRUE(toldSince(seen)) << "a client and its port started";
        const std::vector<std::string> names = OutputNames(service_);
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        seen = told.load();
        static_cast<void>(sink.Finish(10s));
    }
    EXPECT_TRUE(toldSince(seen)) << "the client ended";
    const std::vector<std::string> names = OutputNames(service_);
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_TRUE(service_.WatchDevices({}));
}

TEST_F(PortsThroughAlsaWithClients, ADeviceThatWentAwayCannotBeOpened) {
    std::string name;
    {
        alsa::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, ClientName("gone"));
        ASSERT_TRUE(sink.Start(0, 20s));
        name = sink.PortName();
        TMidiOutput output(service_);
        output.SetProductName(name);
        static_cast<void>(sink.Finish(10s));
        // Listed a moment ago, gone now.
        EXPECT_FALSE(output.Open());
        EXPECT_EQ(output.LastResult(), MIDIERR_NODEVICE);
    }
    TMidiOutput output(service_);
    try {
        output.SetProductName(name);
        ADD_FAILURE() << "a port that went away is still listed";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(std::string(error.what()), "MIDI output Device " + name + " not installed");
    }
}

TEST_F(PortsThroughAlsaWithClients, AReceivingClientGetsShortAndLongMessagesByteForByte) {
    const Bytes longSysex = LongSysex(1000);
    // The sink stays until the sending is over (no count): the output checks after each send
    // that its receiver is still there, and one that quit at once would fail the last send.
    alsa::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, ClientName("sink"));
    ASSERT_TRUE(sink.Start(0, 20s));

    TMidiOutput output(service_);
    output.SetProductName(sink.PortName());
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutShort(0xBF, 0x1F, 0x01);
    output.PutShort(0xCF, 0x02, 0x00); // a program change: two bytes on the wire
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    output.PutLong(longSysex.data(), static_cast<std::uint16_t>(longSysex.size()));
    EXPECT_TRUE(output.Close()); // waits for the long messages' done reports
    EXPECT_EQ(output.PendingLongMessages(), 0U);

    const alsa::SinkReport report = sink.Finish(5s);
    ASSERT_EQ(report.arrivals.size(), 4U) << report.errors;
    EXPECT_EQ(report.arrivals[0].bytes, (Bytes{0xBF, 0x1F, 0x01}));
    EXPECT_EQ(report.arrivals[1].bytes, (Bytes{0xCF, 0x02}));
    EXPECT_EQ(report.arrivals[2].bytes, kParameter);
    EXPECT_EQ(report.arrivals[3].bytes, longSysex);
}

// The driver leaves out a status byte that repeats the one before (running status), as MIDI
// allows and every receiver understands; a System Exclusive message ends that.
TEST_F(PortsThroughAlsa, TheCableOfARawMidiDeviceCarriesExactlyTheMessagesSent) {
    alsa::RawMidiDevice cable(0);
    ASSERT_TRUE(cable.IsOpen());
    const Bytes longSysex = LongSysex(600);

    TMidiOutput output(service_);
    output.SetProductName(alsa::VirmidiPortName(0));
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutShort(0xBF, 0x1F, 0x01);
    output.PutShort(0xBF, 0x1F, 0x00);
    output.PutShort(0xCF, 0x02, 0x00);
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    output.PutLong(longSysex.data(), static_cast<std::uint16_t>(longSysex.size()));
    output.PutShort(0xCF, 0x03, 0x00);
    EXPECT_TRUE(output.Close());

    Bytes expected = {0xBF, 0x1F, 0x01, /* BF */ 0x1F, 0x00, 0xCF, 0x02};
    expected.insert(expected.end(), kParameter.begin(), kParameter.end());
    expected.insert(expected.end(), longSysex.begin(), longSysex.end());
    expected.insert(expected.end(), {0xCF, 0x03});
    EXPECT_EQ(cable.Read(expected.size() + 1, 2s), expected);
}

TEST_F(PortsThroughAlsa, TheMapperOpensTheFirstOutputWhichLoopsBackToAnInput) {
    TMidiInput input(service_);
    input.SetProductName("Midi Through:Midi Through Port-0");
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();

    TMidiOutput output(service_);
    output.SetDeviceID(-1);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutShort(0x90, 0x3C, 0x64);
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    EXPECT_TRUE(output.Close());

    ASSERT_TRUE(test::ProcessEventsUntil([&] { return input.MessageCount() >= 2; }, 10s))
        << input.MessageCount() << " records";
    EXPECT_EQ(input.Buffer()->Event(0).shortMessage, 0x643C90U);
    EXPECT_EQ(RecordBytes(input, 1), kParameter);
    input.Close();
}

TEST_F(PortsThroughAlsaWithClients, InputStoresWhatAnAlsaClientPlays) {
    alsa::JackSource source(ZELTON_ALSA_SOURCE_PROGRAM, ClientName("source"));
    ASSERT_TRUE(source.Start(20s));
    TMidiInput input(service_);
    input.SetProductName(source.PortName());
    input.SetSysexBufferCount(3);
    input.SetSysexBufferSize(16);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();

    ASSERT_TRUE(source.Send("90 3C 64", 10s));
    ASSERT_TRUE(source.Send("F8", 10s)); // timing clock: never stored
    ASSERT_TRUE(source.Send("F0 70 7D 00 2E 01 08 F7", 10s));
    // 20 bytes: the first receive buffer left takes 16, the next one the rest.
    ASSERT_TRUE(source.Send("F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 F7", 10s));
    ASSERT_TRUE(source.Send("FE", 10s)); // active sensing: never stored
    ASSERT_TRUE(source.Send("80 3C 00", 10s));
    // Each message is with the kernel before "sent": nothing is late, nothing may be missing.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return input.MessageCount() >= 5; }, 10s))
        << input.MessageCount() << " of 5 records";

    const EventBuffer* buffer = input.Buffer();
    ASSERT_EQ(buffer->EventCount(), 5);
    EXPECT_EQ(buffer->Event(0).shortMessage, 0x643C90U);
    EXPECT_EQ(buffer->Event(0).header, 0U);
    EXPECT_EQ(RecordBytes(input, 1), kParameter);
    EXPECT_EQ(RecordBytes(input, 2).size(), 16U);
    EXPECT_EQ(RecordBytes(input, 3), (Bytes{0x10, 0x11, 0x12, 0xF7}));
    EXPECT_EQ(buffer->Event(4).shortMessage, 0x003C80U);
    for (std::uint16_t i = 1; i < 5; ++i) {
        EXPECT_LE(buffer->Event(i - 1).timestamp, buffer->Event(i).timestamp);
    }
    EXPECT_NO_THROW(input.Close());
    EXPECT_EQ(input.State(), kPortClosed);
}

// A MIDI interface hands a long System Exclusive message to the sequencer in pieces, and a
// clock may send real-time bytes in the middle of it: the receive buffers must still hold the
// message's bytes in order, and the real-time bytes count as messages of their own.
TEST_F(PortsThroughAlsa, SysexFromADeviceFillsTheReceiveBuffersInOrder) {
    constexpr std::uint16_t kBufferSize = 256;
    const Bytes sysex = LongSysex(700);
    alsa::RawMidiDevice device(1);
    ASSERT_TRUE(device.IsOpen());
    TMidiInput input(service_);
    input.SetProductName(alsa::VirmidiPortName(1));
    input.SetSysexBufferSize(kBufferSize);
    input.SetSysexBufferCount(8);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();

    // On the cable: the message with a timing clock and a start inside, then a note on.
    Bytes cable(sysex.begin(), sysex.begin() + 300);
    cable.push_back(0xF8);
    cable.insert(cable.end(), sysex.begin() + 300, sysex.begin() + 500);
    cable.push_back(0xFA);
    cable.insert(cable.end(), sysex.begin() + 500, sysex.end());
    cable.insert(cable.end(), {0x90, 0x3C, 0x64});
    ASSERT_TRUE(device.Write(cable));

    // 700 bytes: three buffers (256, 256, 188); the start and the note on as short records.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return input.MessageCount() >= 5; }, 10s))
        << input.MessageCount() << " of 5 records:\n"
        << DescribeRecords(input);
    const EventBuffer* buffer = input.Buffer();
    Bytes stored;
    std::vector<std::uint32_t> shortMessages;
    for (std::uint16_t i = 0; i < buffer->EventCount(); ++i) {
        if (buffer->Event(i).header == 0) {
            shortMessages.push_back(buffer->Event(i).shortMessage);
        } else {
            const Bytes part = RecordBytes(input, i);
            EXPECT_LE(part.size(), kBufferSize);
            stored.insert(stored.end(), part.begin(), part.end());
        }
    }
    EXPECT_EQ(stored, sysex);
    EXPECT_EQ(shortMessages, (std::vector<std::uint32_t>{0xFA, 0x643C90}));
    EXPECT_EQ(buffer->EventCount(), 5) << DescribeRecords(input);
    input.Close();
}

TEST_F(PortsThroughAlsaWithClients, AReceivingClientThatQuitsFailsTheNextSend) {
    TMidiOutput output(service_);
    {
        alsa::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, ClientName("quits"));
        ASSERT_TRUE(sink.Start(0, 20s));
        output.SetProductName(sink.PortName());
        ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        ASSERT_EQ(sink.Finish(5s).arrivals.size(), 1U);
    }
    // The client is gone: a message now reaches nobody, and the sender must hear of it.
    try {
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        ADD_FAILURE() << "a long message to a client that quit counted as sent";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(std::string(error.what()), output.ErrorText(MIDIERR_NODEVICE));
    }
    EXPECT_THROW(output.PutShort(0xBF, 0x1F, 0x01), EmidioutputError);
    EXPECT_TRUE(output.Close());
}

TEST_F(PortsThroughAlsa, ADeviceUnpluggedWhileOpenFailsItsSendsAndComesBackByName) {
    const std::string name = alsa::VirmidiPortName(2);
    TMidiOutput output(service_);
    output.SetProductName(name);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    TMidiInput input(service_);
    input.SetProductName(name);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();
    output.PutShort(0xBF, 0x1F, 0x01);

    ASSERT_TRUE(alsa::UnplugVirmidiCard());
    EXPECT_THROW(output.PutShort(0xBF, 0x1F, 0x01), EmidioutputError);
    try {
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        ADD_FAILURE() << "a long message to an unplugged device counted as sent";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(std::string(error.what()), output.ErrorText(MIDIERR_NODEVICE));
    }
    EXPECT_EQ(output.PendingLongMessages(), 0U);
    // Both ports close without a hang or an error, and the device is no longer offered.
    EXPECT_TRUE(output.Close());
    EXPECT_NO_THROW(input.Close());
    TMidiOutput chooser(service_);
    EXPECT_THROW(chooser.SetProductName(name), EmidioutputError);
    EXPECT_THROW(input.SetProductName(name), EMidiInputError);

    // Plugged in again, the device is found under the same name and works.
    ASSERT_TRUE(alsa::PlugVirmidiCard());
    alsa::RawMidiDevice cable(2);
    ASSERT_TRUE(cable.IsOpen());
    chooser.SetProductName(name);
    ASSERT_TRUE(chooser.Open()) << chooser.ErrorText(chooser.LastResult());
    chooser.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    EXPECT_TRUE(chooser.Close());
    EXPECT_EQ(cable.Read(kParameter.size(), 2s), kParameter);
}

// The kernel drops a subscription when the receiver asks it to: what is sent afterwards reaches
// nobody, though the sequencer takes it without a word. A send counts only through a live
// subscription, so the output subscribes again first.
TEST_F(PortsThroughAlsaWithClients, AReceiverThatDropsTheSubscriptionStillGetsWhatCountsAsSent) {
    alsa::JackSink sink(ZELTON_ALSA_SINK_PROGRAM, ClientName("drops"));
    ASSERT_TRUE(sink.Start(0, 20s, {"--drop-after", "1"}));
    TMidiOutput output(service_);
    output.SetProductName(sink.PortName());
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    ASSERT_TRUE(WaitUntil([&] { return alsa::SubscribersOf(sink.PortName()) == 0; }, 10s))
        << "the receiver kept its subscription\n"
        << alsa::SequencerClients();

    const Bytes second = {0xF0, 0x70, 0x7D, 0x00, 0x2F, 0x00, 0x01, 0xF7};
    std::size_t countedSent = 1;
    try {
        output.PutLong(second.data(), static_cast<std::uint16_t>(second.size()));
        output.PutShort(0xBF, 0x1F, 0x01);
        countedSent += 2;
    } catch (const EmidioutputError& error) {
        ADD_FAILURE() << "the port was not opened again: " << error.what();
    }
    EXPECT_TRUE(output.Close());
    const alsa::SinkReport report = sink.Finish(5s);
    // Whatever counted as sent arrived.
    ASSERT_EQ(report.arrivals.size(), countedSent) << report.errors;
    EXPECT_EQ(report.arrivals[0].bytes, kParameter);
    if (countedSent == 3) {
        EXPECT_EQ(report.arrivals[1].bytes, second);
        EXPECT_EQ(report.arrivals[2].bytes, (Bytes{0xBF, 0x1F, 0x01}));
    }
}

// An interface unplugged and plugged in again within a moment comes back at its old address,
// without the subscriptions the ports had: the ports open again on it by themselves, as the
// device it is (a card's device, told apart by the card), and what is sent counts as sent only
// once it goes there.
TEST_F(PortsThroughAlsa, AnInterfacePluggedInAgainAtItsAddressIsOpenedAgain) {
    const std::string name = alsa::VirmidiPortName(3);
    const std::string address = alsa::AddressOf(name);
    ASSERT_FALSE(address.empty()) << alsa::SequencerClients();
    TMidiOutput output(service_);
    output.SetProductName(name);
    ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
    TMidiInput input(service_);
    input.SetProductName(name);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();
    {
        alsa::RawMidiDevice cable(3);
        ASSERT_TRUE(cable.IsOpen());
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        EXPECT_EQ(cable.Read(kParameter.size(), 2s), kParameter);
    }

    ASSERT_TRUE(alsa::UnplugVirmidiCard());
    ASSERT_TRUE(alsa::PlugVirmidiCard());
    ASSERT_EQ(alsa::AddressOf(name), address) << alsa::SequencerClients();
    alsa::RawMidiDevice cable(3);
    ASSERT_TRUE(cable.IsOpen());
    try {
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
    } catch (const EmidioutputError& error) {
        ADD_FAILURE() << "the output was not opened again: " << error.what();
    }
    EXPECT_EQ(cable.Read(kParameter.size(), 2s), kParameter) << "counted as sent, not received";

    // The input looks for its device again every half second.
    ASSERT_TRUE(WaitUntil([&] { return alsa::ReadersOf(name) == 1; }, 5s))
        << "the input did not subscribe again\n"
        << alsa::SequencerClients();
    ASSERT_TRUE(cable.Write({0x90, 0x3C, 0x64}));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return input.MessageCount() >= 1; }, 5s));
    EXPECT_EQ(input.Buffer()->Event(0).shortMessage, 0x643C90U);
    EXPECT_TRUE(output.Close());
    input.Close();
}

// Two programs of one name cannot be told apart once they start again: neither may then be
// taken for the one chosen before, which the lists then show as not connected until the user
// chooses again.
TEST_F(PortsThroughAlsaWithClients, TwinsThatCannotBeToldApartAreNeverTakenForEachOther) {
    const std::string client = ClientName("twin");
    std::string firstName;
    std::string secondName;
    TMidiOutput output(service_);
    {
        alsa::JackSink first(ZELTON_ALSA_SINK_PROGRAM, client);
        ASSERT_TRUE(first.Start(0, 20s));
        alsa::JackSink second(ZELTON_ALSA_SINK_PROGRAM, client);
        ASSERT_TRUE(second.Start(0, 20s));
        firstName = first.PortName();
        secondName = second.PortName() + " (2)";
        const std::vector<std::string> names = OutputNames(service_);
        ASSERT_EQ(std::count(names.begin(), names.end(), secondName), 1);
        output.SetProductName(secondName);
        ASSERT_TRUE(output.Open()) << output.ErrorText(output.LastResult());
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        EXPECT_EQ(first.Finish(5s).arrivals.size(), 0U);
        EXPECT_EQ(second.Finish(5s).arrivals.size(), 1U);
    }
    // Both start again, the second first: each may now sit at the address the other had.
    alsa::JackSink secondAgain(ZELTON_ALSA_SINK_PROGRAM, client);
    ASSERT_TRUE(secondAgain.Start(0, 20s));
    alsa::JackSink firstAgain(ZELTON_ALSA_SINK_PROGRAM, client);
    ASSERT_TRUE(firstAgain.Start(0, 20s));
    const std::vector<std::string> names = OutputNames(service_);
    EXPECT_EQ(std::count(names.begin(), names.end(), firstName), 0) << alsa::SequencerClients();
    EXPECT_EQ(std::count(names.begin(), names.end(), secondName), 0) << alsa::SequencerClients();
    try {
        output.PutLong(kParameter.data(), static_cast<std::uint16_t>(kParameter.size()));
        ADD_FAILURE() << "a message for a device that went counted as sent";
    } catch (const EmidioutputError& error) {
        EXPECT_EQ(std::string(error.what()), output.ErrorText(MIDIERR_NODEVICE));
    }
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(secondAgain.Finish(5s).arrivals.size(), 0U);
    EXPECT_EQ(firstAgain.Finish(5s).arrivals.size(), 0U);
}

// The sequencer keeps a few hundred announcements for a client that does not read them; past
// that it drops them all and says so once. Whatever came or went meanwhile, the devices are to
// be listed again.
TEST_F(PortsThroughAlsa, LostAnnouncementsBringAListingAllTheSame) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> told{0};
    ASSERT_TRUE(service_.WatchDevices([&] {
        told.fetch_add(1);
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    }));
    alsa::AlsaClient flood;
    ASSERT_TRUE(flood.Open("ports test", ClientName("flood")));
    // The watch's thread is held in its first call while the announcements pile up.
    const int first = snd_seq_create_simple_port(flood.seq, "first", SND_SEQ_PORT_CAP_READ,
                                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return told.load() > 0; }, 5s));
    for (int i = 0; i < 300; ++i) {
        const int port = snd_seq_create_simple_port(flood.seq, "flood", SND_SEQ_PORT_CAP_READ,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        ASSERT_GE(port, 0);
        ASSERT_EQ(snd_seq_delete_simple_port(flood.seq, port), 0);
    }
    const int before = told.load();
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(WaitUntil([&] { return told.load() > before; }, 5s))
        << "the watch said nothing of announcements it lost";
    EXPECT_TRUE(service_.WatchDevices({}));
}

// A device that sends a System Exclusive message without end: its bytes are handed on as they
// come, up to the longest message kept, and the rest is dropped and counted; nothing holds the
// message whole in memory.
TEST_F(PortsThroughAlsa, AnEndlessSystemExclusiveMessageIsHandedOnAsItComesAndCapped) {
    constexpr std::size_t kLongest = 64 * 1024;
    constexpr std::uint16_t kBufferSize = 4096;
    constexpr std::size_t kDataBytes = 100000;
    alsa::RawMidiDevice device(1);
    ASSERT_TRUE(device.IsOpen());
    TMidiInput input(service_);
    input.SetProductName(alsa::VirmidiPortName(1));
    input.SetSysexBufferSize(kBufferSize);
    input.SetSysexBufferCount(20);
    input.Open();
    ASSERT_EQ(input.State(), kPortOpen) << input.ErrorText(input.Error());
    input.Start();

    // F0 and its data, never an F7, at about the pace of a fast USB interface.
    ASSERT_TRUE(device.Write({0xF0}));
    for (std::size_t written = 0; written < kDataBytes; written += 2000) {
        ASSERT_TRUE(device.Write(Bytes(2000, 0x11)));
        std::this_thread::sleep_for(20ms);
    }
    // The input has taken what it will once its counts stand still for a second.
    MIDIINDROPPED counted = input.Dropped();
    auto still = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] {
            const MIDIINDROPPED now = input.Dropped();
            if (!(now == counted)) {
                counted = now;
                still = std::chrono::steady_clock::now();
            }
            return counted.sysexBytes > 0 && std::chrono::steady_clock::now() - still > 1s;
        },
        20s))
        << input.MessageCount() << " records, " << counted.sysexBytes << " bytes dropped:\n"
        << DescribeRecords(input);
    std::size_t kept = 0;
    for (std::uint16_t i = 0; i < input.MessageCount(); ++i) {
        const Bytes part = RecordBytes(input, i);
        EXPECT_TRUE(std::all_of(part.begin() + (i == 0 ? 1 : 0), part.end(),
                                [](std::uint8_t byte) { return byte == 0x11; }));
        kept += part.size();
    }
    const MIDIINDROPPED dropped = input.Dropped();
    if (dropped.overruns > 0) {
        // Our reading thread fell behind the device and the sequencer dropped what it held; the
        // message was cut there, and what came after it counts as data of no message.
        std::printf("excused: the sequencer ran over %llu times; %zu bytes kept, %llu dropped "
                    "past the longest, %llu stray\n",
                    static_cast<unsigned long long>(dropped.overruns), kept,
                    static_cast<unsigned long long>(dropped.sysexBytes),
                    static_cast<unsigned long long>(dropped.strayBytes));
        EXPECT_LE(kept, kLongest);
    } else {
        EXPECT_EQ(kept, kLongest) << DescribeRecords(input);
        EXPECT_EQ(dropped.sysexCut, 1U);
        // The kernel's encoder passes the message on in chunks of up to 256 bytes and holds the
        // last one until the message ends, which this one never does.
        EXPECT_LE(dropped.sysexBytes, 1 + kDataBytes - kLongest);
        EXPECT_GT(dropped.sysexBytes + 256, 1 + kDataBytes - kLongest);
    }
    input.Close();
}

} // namespace
} // namespace zelton::midi

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
