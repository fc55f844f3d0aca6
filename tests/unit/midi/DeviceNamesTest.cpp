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

TEST(DeviceNames, ListLeavesOutOwnPortsAndNumbersRepeatedNames) {
    const std::vector<RawPort> raw = {
        {"UM-ONE:UM-ONE MIDI 1 24:0", true},
        {"zelton-42 in:in 129:0", true},     // our own client
        {"UM-ONE:UM-ONE MIDI 1 28:0", true}, // the same interface twice
        {"zelton-sink:in", false},           // a JACK port of someone else
        {"zelton-42 out:out", false},        // our own JACK client
        {"zelton-421 out:out", false},       // another program's client
        {"UM-ONE:UM-ONE MIDI 1 (2)", false}, // a name the numbering would give
        {"", false},
    };
    const auto listed = ListPorts(raw, "zelton-42 ");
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

} // namespace
} // namespace zelton::midi
