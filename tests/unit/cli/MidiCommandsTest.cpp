/*
 * Drives the command-line MIDI functions against VirtualMidiService. The service holds output
 * devices, records the bytes put on each one and every call with its time, can fail a chosen call,
 * and can unplug or plug a device. The tests cover listing devices, sending seventeen messages in
 * order with a pause after each, failures that carry the service's error text, a name no device
 * has, and waiting for a device that appears later.
 */
#include "cli/MidiCommands.h"

#include "cli/Arguments.h"
#include "midi/virtual/VirtualMidiService.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace zelton::cli {
namespace {

using midi::VirtualMidiService;
using Call = VirtualMidiService::Call;

// Each message is eight bytes: F0 70 7D 02, the parameter 35 + i (35 to 51), 00, the low four bits
// of i, and F7. For i = 16 that gives parameter 0x33 with value byte 00.
std::vector<protocol::ConverterMessage> SeventeenMessages() {
    std::vector<protocol::ConverterMessage> messages;
    for (std::uint8_t i = 0; i < 17; ++i) {
        messages.push_back({0xF0, 0x70, 0x7D, 0x02, static_cast<std::uint8_t>(35 + i), 0x00,
                            static_cast<std::uint8_t>(i & 0x0F), 0xF7});
    }
    return messages;
}

// Returns the UsageError's text, or an empty string when the action finishes. Any other exception
// passes through to the test.
template <typename Action> std::string UsageText(Action action) {
    try {
        action();
    } catch (const UsageError& error) {
        return error.what();
    }
    return {};
}

TEST(PortsCommand, ListsTheOutputDevicesAsTheEditorDoes) {
    VirtualMidiService service;
    std::ostringstream none;
    ListOutputDevices(service, none);
    EXPECT_EQ(none.str(), "No MIDI Output Device\n");

    service.AddOutputDevice("Midi Through:Midi Through Port-0");
    service.AddOutputDevice("Zelton MIDI");
    std::ostringstream two;
    ListOutputDevices(service, two);
    // Devices are numbered from 0 in the order they were added.
    EXPECT_EQ(two.str(), "0 Midi Through:Midi Through Port-0\n1 Zelton MIDI\n");
}

TEST(SendCommand, SendsEveryMessageInOrderPacedAndClosesTheDevice) {
    VirtualMidiService service;
    service.AddOutputDevice("Synth");
    // With "Synth" as device 0, the name has to pick device 1; the returned id is used to read
    // that device's wire and open state.
    const int zelton = service.AddOutputDevice("Zelton MIDI");
    const auto messages = SeventeenMessages();
    SendMessages(service, "Zelton MIDI", messages);

    const auto wire = service.WireMessages(zelton);
    ASSERT_EQ(wire.size(), messages.size());
    for (std::size_t i = 0; i < wire.size(); ++i) {
        EXPECT_EQ(wire[i], std::vector<std::uint8_t>(messages[i].begin(), messages[i].end())) << i;
    }
    EXPECT_FALSE(service.IsOutputOpen(zelton));

    // Each message, the last one too, is followed by more than 5 ms before the next call.
    std::vector<std::chrono::steady_clock::time_point> sends;
    std::chrono::steady_clock::time_point closed;
    for (const auto& call : service.Calls()) {
        if (call.call == Call::OutLongMsg) {
            sends.push_back(call.time);
        } else if (call.call == Call::OutClose) {
            closed = call.time;
        }
    }
    ASSERT_EQ(sends.size(), 17U);
    // The close time is appended, so the gap after the last message is checked too: 17 sends plus
    // the close give 17 gaps, each of which must exceed 5 ms.
    sends.push_back(closed);
    for (std::size_t i = 1; i < sends.size(); ++i) {
        EXPECT_GT(sends[i] - sends[i - 1], std::chrono::milliseconds(5)) << i;
    }
}

TEST(SendCommand, FailuresCarryThePortsText) {
    struct Case {
        const char* what;
        Call failing;
        midi::MMRESULT code;
        std::string text;
        std::size_t sent;
    };
    const std::string busy(midi::ServiceErrorText(midi::MMSYSERR_ALLOCATED));
    const std::string notReady(midi::ServiceErrorText(midi::MIDIERR_NOTREADY));
    // A failed open is reported with the device named before the service's text, while a failed
    // message gives the service's text alone.
    const std::vector<Case> cases = {
        {"open", Call::OutOpen, midi::MMSYSERR_ALLOCATED,
         "cannot open MIDI output Device Zelton MIDI: " + busy, 0},
        {"fourth message", Call::OutLongMsg, midi::MIDIERR_NOTREADY, notReady, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualMidiService service;
        const int zelton = service.AddOutputDevice("Zelton MIDI");
        // The 3 lets three messages reach the wire before the fourth fails, as the case's `sent`
        // expects. An open fails at once.
        service.FailCall(c.failing, c.code, c.failing == Call::OutLongMsg ? 3 : 0);
        const auto messages = SeventeenMessages();
        EXPECT_EQ(UsageText([&] { SendMessages(service, "Zelton MIDI", messages); }), c.text);
        EXPECT_EQ(service.WireMessages(zelton).size(), c.sent);
        EXPECT_FALSE(service.IsOutputOpen(zelton)); // closed again on the way out
    }
}

TEST(SendCommand, ANameNoDeviceHasIsRefused) {
    VirtualMidiService service;
    service.AddOutputDevice("Zelton MIDI");
    const auto messages = SeventeenMessages();
    // Names are matched with case: "zelton midi" does not find "Zelton MIDI", and no open is
    // tried.
    EXPECT_EQ(UsageText([&] { SendMessages(service, "zelton midi", messages); }),
              "MIDI output Device zelton midi not installed");
    EXPECT_EQ(service.CountCalls(Call::OutOpen), 0U);
}

TEST(SendCommand, WaitsForADeviceThatAppearsLaterAndSendsToItAlone) {
    VirtualMidiService service;
    const int other = service.AddOutputDevice("Other");
    const int zelton = service.AddOutputDevice("Zelton MIDI");
    service.UnplugOutputDevice(zelton);
    // Plugs the device in after 300 ms while SendMessages waits up to 20 s. The join comes before
    // the checks, so the thread never outlives the service.
    std::thread plug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        service.PlugOutputDevice(zelton);
    });
    const auto messages = SeventeenMessages();
    EXPECT_NO_THROW(SendMessages(service, "Zelton MIDI", messages, std::chrono::seconds(20)));
    plug.join();
    EXPECT_EQ(service.WireMessages(zelton).size(), 17U);
    EXPECT_TRUE(service.WireMessages(other).empty());
}

TEST(SendCommand, AWaitThatEndsWithoutTheDeviceIsRefusedAsWithoutAWait) {
    VirtualMidiService service;
    service.AddOutputDevice("Other");
    const auto messages = SeventeenMessages();
    // A 300 ms wait that ends with no such device gives the same message as no wait, and still no
    // open.
    EXPECT_EQ(UsageText([&] {
                  SendMessages(service, "Zelton MIDI", messages, std::chrono::milliseconds(300));
              }),
              "MIDI output Device Zelton MIDI not installed");
    EXPECT_EQ(service.CountCalls(Call::OutOpen), 0U);
}

} // namespace
} // namespace zelton::cli
