#include "midi/rtmidi/DeviceNames.h"

#include <gtest/gtest.h>

namespace zelton::midi {
namespace {

TEST(DeviceNames, AlsaAddressesAreStripped) {
    struct Case {
        std::string raw, name;
    };
    const std::vector<Case> cases = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"UM-ONE:UM-ONE MIDI 1 24:0", "UM-ONE:UM-ONE MIDI 1"},
        {"Client:Port 128:12", "Client:Port"},
        {"Client:Port", "Client:Port"},
        {"Client:Port 14:", "Client:Port 14:"},
        {"Client:Port :0", "Client:Port :0"},
        {"Client:Port14:0", "Client:Port14:0"},
        {"14:0", "14:0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripAlsaAddress(c.raw), c.name) << c.raw;
    }
}

TEST(DeviceNames, AlsaAddressesAreReadFromTheEndOfTheName) {
    struct Case {
        std::string raw;
        bool found = false;
        int client = 0, port = 0;
    };
    const std::vector<Case> cases = {
        {"Midi Through:Midi Through Port-0 14:0", true, 14, 0},
        {"Client:Port 128:12", true, 128, 12},
        {"Client 2:Port 3 191:255", true, 191, 255},
        {"Client:Port", false},
        {"Client:Port 14:", false},
        {"Client:Port14:0", false},
        {"Client:Port 1234567:0", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto address = ParseAlsaAddress(c.raw);
        ASSERT_EQ(address.has_value(), c.found) << c.raw;
        if (address) {
            EXPECT_EQ(address->client, c.client) << c.raw;
            EXPECT_EQ(address->port, c.port) << c.raw;
        }
    }
}

RawPort Port(std::string name, bool alsa, std::string identity = {}, bool stable = true) {
    RawPort port;
    port.name = std::move(name);
    port.alsa = alsa;
    port.identity = std::move(identity);
    port.stable = stable;
    port.instance = port.name + " " + port.identity;
    return port;
}

std::vector<std::string> Names(DeviceNamer& namer, const std::vector<RawPort>& raw) {
    std::vector<std::string> names;
    for (const ListedPort& port : namer.List(raw, "zelton-42 ")) {
        names.push_back(port.name);
    }
    return names;
}

TEST(DeviceNames, ListLeavesOutOwnPortsAndNumbersRepeatedNames) {
    const std::vector<RawPort> raw = {
        Port("UM-ONE:UM-ONE MIDI 1 24:0", true),
        Port("zelton-42 in:in 129:0", true),     // our own client
        Port("UM-ONE:UM-ONE MIDI 1 28:0", true), // the same interface twice
        Port("zelton-sink:in", false),           // a JACK port of someone else
        Port("zelton-42 out:out", false),        // our own JACK client
        Port("zelton-421 out:out", false),       // another program's client
        Port("UM-ONE:UM-ONE MIDI 1 (2)", false), // a name the numbering would give
        Port("", false),
    };
    DeviceNamer namer;
    const auto listed = namer.List(raw, "zelton-42 ");
    std::vector<std::string> names;
    std::vector<std::size_t> indices;
    for (const auto& port : listed) {
        names.push_back(port.name);
        indices.push_back(port.index);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"UM-ONE:UM-ONE MIDI 1", "UM-ONE:UM-ONE MIDI 1 (2)",
                                               "zelton-sink:in", "zelton-421 out:out",
                                               "UM-ONE:UM-ONE MIDI 1 (2) (2)"}));
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 2, 3, 5, 6}));
}

// Two interfaces of one make, each in a USB socket of its own: the card's long name tells them
// apart, so each keeps its number whatever address and order the sequencer gives it.
TEST(DeviceNames, InterfacesToldApartBySocketKeepTheirNumbers) {
    const std::string socket1 = "Roland UM-ONE at usb-0000:00:14.0-1, full speed port 0";
    const std::string socket2 = "Roland UM-ONE at usb-0000:00:14.0-2, full speed port 0";
    DeviceNamer namer;
    // At start the order of the sockets decides, not the addresses.
    EXPECT_EQ(Names(namer, {Port("UM-ONE:UM-ONE MIDI 1 24:0", true, socket2),
                            Port("UM-ONE:UM-ONE MIDI 1 28:0", true, socket1)}),
              (std::vector<std::string>{"UM-ONE:UM-ONE MIDI 1 (2)", "UM-ONE:UM-ONE MIDI 1"}));
    // One unplugged: the other keeps its number.
    EXPECT_EQ(Names(namer, {Port("UM-ONE:UM-ONE MIDI 1 24:0", true, socket2)}),
              (std::vector<std::string>{"UM-ONE:UM-ONE MIDI 1 (2)"}));
    // Both plugged in again, at each other's addresses.
    EXPECT_EQ(Names(namer, {Port("UM-ONE:UM-ONE MIDI 1 24:0", true, socket1),
                            Port("UM-ONE:UM-ONE MIDI 1 28:0", true, socket2)}),
              (std::vector<std::string>{"UM-ONE:UM-ONE MIDI 1", "UM-ONE:UM-ONE MIDI 1 (2)"}));
}

// Two programs of one name: nothing tells them apart once one is started again, so one that
// comes back gets a number never given before, and a choice of an old number finds nothing
// rather than the other one.
TEST(DeviceNames, DevicesThatCannotBeToldApartNeverTakeAnotherOnesNumber) {
    const auto program = [](int client, int pid) {
        const std::string address = std::to_string(client) + ":0";
        return Port("synth:out " + address, true, address + " process " + std::to_string(pid),
                    false);
    };
    DeviceNamer namer;
    EXPECT_EQ(Names(namer, {program(128, 100), program(129, 101)}),
              (std::vector<std::string>{"synth:out", "synth:out (2)"}));
    // The second one started again: the first keeps its name, the new one is new.
    EXPECT_EQ(Names(namer, {program(128, 100), program(129, 102)}),
              (std::vector<std::string>{"synth:out", "synth:out (3)"}));
    // Both started again, in the other order, at the old addresses.
    EXPECT_EQ(Names(namer, {program(128, 103), program(129, 104)}),
              (std::vector<std::string>{"synth:out (4)", "synth:out (5)"}));
    // Numbers stay with their devices while they run.
    EXPECT_EQ(Names(namer, {program(129, 104)}), (std::vector<std::string>{"synth:out (5)"}));
}

// Without a second device of its name a device is simply itself, whoever comes back under it.
TEST(DeviceNames, ADeviceAloneOfItsNameKeepsThePlainName) {
    DeviceNamer namer;
    EXPECT_EQ(Names(namer, {Port("synth:out 128:0", true, "128:0 process 100", false)}),
              (std::vector<std::string>{"synth:out"}));
    EXPECT_EQ(Names(namer, {}), (std::vector<std::string>{}));
    EXPECT_EQ(Names(namer, {Port("synth:out 130:0", true, "130:0 process 200", false)}),
              (std::vector<std::string>{"synth:out"}));
}

// Two cards whose long names are alike tell nothing apart: each is only itself.
TEST(DeviceNames, ALikeIdentityTellsNothingApart) {
    DeviceNamer namer;
    const std::string card = "Virtual MIDI Card 1 port 0";
    EXPECT_EQ(Names(namer, {Port("v:p 20:0", true, card), Port("v:p 24:0", true, card)}),
              (std::vector<std::string>{"v:p", "v:p (2)"}));
    EXPECT_EQ(Names(namer, {Port("v:p 24:0", true, card), Port("v:p 20:0", true, card)}),
              (std::vector<std::string>{"v:p (2)", "v:p"}));
}

} // namespace
} // namespace zelton::midi
