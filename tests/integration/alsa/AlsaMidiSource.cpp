// zelton-alsa-source: an ALSA sequencer port that plays what it is told, for integration tests;
// it stands for a keyboard or another program. It speaks the line protocol of
// zelton-jack-source, so the same test helper runs it.
//
// Usage: zelton-alsa-source --client NAME [--port NAME]
//
// Prints "ready CLIENT:PORT" once the port exists. Then reads standard input: each line holds
// the hex bytes of one MIDI message ("90 3C 64"), which goes to every subscriber of the port as
// one sequencer event at once (a System Exclusive message whole, however long), and "sent N"
// (N counting from 1) is printed once the kernel has delivered it. Ends at the end of standard
// input; exit status 2 when there is no sequencer, 1 when a line cannot be sent.

#include "AlsaClient.h"

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kSysexStart = 0xF0;

std::vector<std::uint8_t> ParseHex(const std::string& line) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(line);
    for (std::string hex; in >> hex;) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    zelton::test::AlsaClientOptions options;
    options.port = "out";
    if (!zelton::test::ParseAlsaClientOptions(argc, argv, options) || options.client.empty()) {
        std::fprintf(stderr, "usage: zelton-alsa-source --client NAME [--port NAME]\n");
        return 2;
    }
    zelton::test::AlsaClient client;
    if (!client.Open("zelton-alsa-source", options.client)) {
        return 2;
    }
    client.port = snd_seq_create_simple_port(
        client.seq, options.port.c_str(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* coder = nullptr;
    if (client.port < 0 || snd_midi_event_new(16, &coder) < 0) {
        std::fprintf(stderr, "zelton-alsa-source: cannot set up the port\n");
        return 2;
    }
    std::printf("ready %s\n", client.DeviceName(options.port).c_str());
    std::fflush(stdout);

    int result = 0;
    long sent = 0;
    for (std::string line; std::getline(std::cin, line);) {
        std::vector<std::uint8_t> bytes = ParseHex(line);
        if (bytes.empty()) {
            continue;
        }
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        bool encoded = true;
        if (bytes.front() == kSysexStart) {
            snd_seq_ev_set_sysex(&event, static_cast<unsigned>(bytes.size()), bytes.data());
        } else {
            snd_midi_event_reset_encode(coder);
            encoded = snd_midi_event_encode(coder, bytes.data(), static_cast<long>(bytes.size()),
                                            &event) == static_cast<long>(bytes.size()) &&
                      event.type != SND_SEQ_EVENT_NONE;
        }
        snd_seq_ev_set_source(&event, client.port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        if (!encoded || snd_seq_event_output_direct(client.seq, &event) < 0) {
            std::fprintf(stderr, "zelton-alsa-source: cannot send '%s'\n", line.c_str());
            result = 1;
            break;
        }
        std::printf("sent %ld\n", ++sent);
        std::fflush(stdout);
    }
    snd_midi_event_free(coder);
    return result;
}
