// zelton-jack-source: a JACK MIDI output port that plays what it is told, for integration tests.
//
// Usage: zelton-jack-source [--client NAME] [--port NAME]
//
// Prints "ready CLIENT:PORT PERIOD" once the port exists. Then reads standard input: each line
// holds the hex bytes of one MIDI message ("90 3C 64"); the message goes out at the start of the
// next process cycle (one message a cycle) and "sent N FRAME" (N counting from 1, FRAME the
// frame time of that cycle) is printed once it has. The line "xruns" prints "xruns F1 F2 ...":
// about when the server reported each xrun so far. Ends at the end of standard input; exit
// status 2 when JACK cannot be used.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxBytes = 256;
constexpr std::size_t kRingSize = 256;

struct Message {
    std::uint32_t size = 0;
    std::array<std::uint8_t, kMaxBytes> bytes{};
};

struct Source {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    int sentFd = -1;
    std::array<Message, kRingSize> ring{};
    std::atomic<std::size_t> queued{0}; // written by the main thread
    std::atomic<std::size_t> sent{0};   // written by the process thread
    std::array<jack_nframes_t, kRingSize> sentFrames{};
    std::atomic<unsigned> xruns{0};
    std::array<jack_nframes_t, 65536> xrunFrames{};
};

Source source;

int Process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(source.port, frames);
    jack_midi_clear_buffer(buffer);
    const std::size_t sent = source.sent.load(std::memory_order_relaxed);
    if (sent == source.queued.load(std::memory_order_acquire)) {
        return 0;
    }
    const Message& message = source.ring[sent % kRingSize];
    if (jack_midi_event_write(buffer, 0, message.bytes.data(), message.size) == 0) {
        source.sentFrames[sent % kRingSize] = jack_last_frame_time(source.client);
        source.sent.store(sent + 1, std::memory_order_release);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(source.sentFd, &one, sizeof one);
    }
    return 0;
}

int Xrun(void*) {
    const unsigned index = source.xruns.load(std::memory_order_relaxed);
    if (index < source.xrunFrames.size()) {
        source.xrunFrames[index] = jack_frame_time(source.client);
    }
    source.xruns.store(index + 1, std::memory_order_release);
    return 0;
}

bool ParseLine(const std::string& line, Message& message) {
    std::istringstream in(line);
    message.size = 0;
    for (std::string hex; in >> hex;) {
        if (message.size == kMaxBytes) {
            return false;
        }
        message.bytes[message.size++] =
            static_cast<std::uint8_t>(std::strtoul(hex.c_str(), nullptr, 16));
    }
    return message.size > 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string client = "zelton-source";
    std::string port = "out";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--client") {
            client = argv[i + 1];
        } else if (option == "--port") {
            port = argv[i + 1];
        }
    }
    source.sentFd = eventfd(0, EFD_CLOEXEC);
    jack_status_t status{};
    source.client = jack_client_open(
        client.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (source.client == nullptr || source.sentFd < 0) {
        std::fprintf(stderr, "zelton-jack-source: cannot open JACK client '%s'\n", client.c_str());
        return 2;
    }
    source.port = jack_port_register(source.client, port.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     JackPortIsOutput, 0);
    if (source.port == nullptr ||
        jack_set_process_callback(source.client, &Process, nullptr) != 0 ||
        jack_set_xrun_callback(source.client, &Xrun, nullptr) != 0 ||
        jack_activate(source.client) != 0) {
        std::fprintf(stderr, "zelton-jack-source: cannot set up the port\n");
        jack_client_close(source.client);
        return 2;
    }
    std::printf("ready %s %u\n", jack_port_name(source.port), jack_get_buffer_size(source.client));
    std::fflush(stdout);

    std::size_t queued = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "xruns") {
            std::string frames = "xruns";
            const unsigned xruns = source.xruns.load(std::memory_order_acquire);
            for (unsigned i = 0; i < xruns && i < source.xrunFrames.size(); ++i) {
                frames += " " + std::to_string(source.xrunFrames[i]);
            }
            std::printf("%s\n", frames.c_str());
            std::fflush(stdout);
            continue;
        }
        Message& slot = source.ring[queued % kRingSize];
        if (!ParseLine(line, slot)) {
            continue;
        }
        source.queued.store(++queued, std::memory_order_release);
        while (source.sent.load(std::memory_order_acquire) < queued) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t ignored = read(source.sentFd, &count, sizeof count);
        }
        std::printf("sent %zu %u\n", queued, source.sentFrames[(queued - 1) % kRingSize]);
        std::fflush(stdout);
    }
    jack_deactivate(source.client);
    jack_client_close(source.client);
    close(source.sentFd);
    return 0;
}
