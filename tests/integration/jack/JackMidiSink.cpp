// zelton-jack-sink: a JACK MIDI input port that records what arrives, for integration tests.
//
// Usage: zelton-jack-sink [--client NAME] [--port NAME] [--count N] [--timeout-ms T]
//
// Prints, one line each, flushed at once:
//   ready CLIENT:PORT RATE PERIOD     once the port exists and the client runs
//   event FRAME HEX...                per arrival: JACK frame time and the bytes
//   xrun FRAME                        per cycle the server ran late (about then, frame times
//                                     do not follow the clock and events may be lost)
//   skip FRAME                        per cycle the server left this client out (FRAME: its
//                                     start); what arrived in it is lost to the sink
//   xruns N                           at the end: how many there were
// and exits 0 after N events (--count, 0 for no limit) or when standard input reaches its end
// (then printing what arrived so far); 1 when the timeout (default 30 s) passes first, 2 when JACK
// cannot be used.
//
// The process callback copies each event into a preallocated ring and signals an eventfd; the
// main thread prints. Events longer than kMaxEventBytes are cut (and marked with "...").

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxEventBytes = 256;
constexpr std::size_t kRingSize = 4096;

struct Arrival {
    jack_nframes_t frame = 0;
    std::uint32_t size = 0; // bytes that arrived (may exceed what is kept)
    std::array<std::uint8_t, kMaxEventBytes> bytes{};
};

struct Sink {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    int eventFd = -1;
    std::array<Arrival, kRingSize> ring{};
    std::atomic<std::size_t> written{0};
    std::atomic<std::size_t> lost{0};
    std::atomic<unsigned> xruns{0};
    std::array<jack_nframes_t, 65536> xrunFrames{};
    jack_nframes_t nextCycle = 0; // process thread only
    bool running = false;         // process thread only
    std::atomic<unsigned> skips{0};
    std::array<jack_nframes_t, 65536> skipFrames{};
};

Sink sink; // the JACK callbacks reach it without allocation

int Process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(sink.port, frames);
    const jack_nframes_t cycleStart = jack_last_frame_time(sink.client);
    // A cycle that does not start where the last one ended was run without this client.
    if (sink.running && cycleStart != sink.nextCycle) {
        const unsigned index = sink.skips.load(std::memory_order_relaxed);
        if (index < sink.skipFrames.size()) {
            sink.skipFrames[index] = sink.nextCycle;
        }
        sink.skips.store(index + 1, std::memory_order_release);
    }
    sink.running = true;
    sink.nextCycle = cycleStart + frames;
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) {
            continue;
        }
        const std::size_t slot = sink.written.load(std::memory_order_relaxed);
        Arrival& arrival = sink.ring[slot % kRingSize];
        arrival.frame = cycleStart + event.time;
        arrival.size = static_cast<std::uint32_t>(event.size);
        std::memcpy(arrival.bytes.data(), event.buffer, std::min(event.size, kMaxEventBytes));
        sink.written.store(slot + 1, std::memory_order_release);
        any = true;
    }
    if (any) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(sink.eventFd, &one, sizeof one);
    }
    return 0;
}

int Xrun(void*) {
    const unsigned index = sink.xruns.load(std::memory_order_relaxed);
    if (index < sink.xrunFrames.size()) {
        sink.xrunFrames[index] = jack_frame_time(sink.client);
    }
    sink.xruns.store(index + 1, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = write(sink.eventFd, &one, sizeof one);
    return 0;
}

void Print(const Arrival& arrival) {
    std::string line = "event " + std::to_string(arrival.frame);
    char hex[4];
    const std::size_t kept = std::min<std::size_t>(arrival.size, kMaxEventBytes);
    for (std::size_t i = 0; i < kept; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", arrival.bytes[i]);
        line += hex;
    }
    if (kept < arrival.size) {
        line += " ...";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct Options {
    std::string client = "zelton-sink";
    std::string port = "in";
    long count = 0; // 0: until standard input ends
    long timeoutMs = 30000;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (option == "--client") {
            options.client = value;
        } else if (option == "--port") {
            options.port = value;
        } else if (option == "--count") {
            options.count = std::strtol(value, nullptr, 10);
        } else if (option == "--timeout-ms") {
            options.timeoutMs = std::strtol(value, nullptr, 10);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: zelton-jack-sink [--client NAME] [--port NAME] [--count N] "
                             "[--timeout-ms T]\n");
        return 2;
    }
    sink.eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    jack_status_t status{};
    sink.client = jack_client_open(
        options.client.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
        &status);
    if (sink.client == nullptr || sink.eventFd < 0) {
        std::fprintf(stderr, "zelton-jack-sink: cannot open JACK client '%s' (status 0x%x)\n",
                     options.client.c_str(), static_cast<unsigned>(status));
        return 2;
    }
    sink.port = jack_port_register(sink.client, options.port.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                   JackPortIsInput, 0);
    if (sink.port == nullptr || jack_set_process_callback(sink.client, &Process, nullptr) != 0 ||
        jack_set_xrun_callback(sink.client, &Xrun, nullptr) != 0 ||
        jack_activate(sink.client) != 0) {
        std::fprintf(stderr, "zelton-jack-sink: cannot set up the port\n");
        jack_client_close(sink.client);
        return 2;
    }
    std::printf("ready %s %u %u\n", jack_port_name(sink.port), jack_get_sample_rate(sink.client),
                jack_get_buffer_size(sink.client));
    std::fflush(stdout);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    std::size_t printed = 0;
    unsigned xrunsPrinted = 0;
    unsigned skipsPrinted = 0;
    int result = 1;
    bool inputOpen = true;
    for (;;) {
        const std::size_t written = sink.written.load(std::memory_order_acquire);
        if (written - printed > kRingSize) {
            sink.lost.fetch_add(written - printed - kRingSize);
            printed = written - kRingSize;
        }
        for (; printed < written; ++printed) {
            Print(sink.ring[printed % kRingSize]);
        }
        const unsigned xruns = sink.xruns.load(std::memory_order_acquire);
        const unsigned skips = sink.skips.load(std::memory_order_acquire);
        for (; skipsPrinted < skips && skipsPrinted < sink.skipFrames.size(); ++skipsPrinted) {
            std::printf("skip %u\n", sink.skipFrames[skipsPrinted]);
            std::fflush(stdout);
        }
        for (; xrunsPrinted < xruns && xrunsPrinted < sink.xrunFrames.size(); ++xrunsPrinted) {
            std::printf("xrun %u\n", sink.xrunFrames[xrunsPrinted]);
            std::fflush(stdout);
        }
        if (options.count > 0 && printed >= static_cast<std::size_t>(options.count)) {
            result = 0;
            break;
        }
        if (!inputOpen) {
            result = 0;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "zelton-jack-sink: timed out after %zu events\n", printed);
            break;
        }
        pollfd fds[2] = {{sink.eventFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) > 0) {
            std::uint64_t signalled = 0;
            [[maybe_unused]] const ssize_t ignored =
                read(sink.eventFd, &signalled, sizeof signalled);
            if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                char discard[256];
                if (read(STDIN_FILENO, discard, sizeof discard) <= 0) {
                    inputOpen = false; // one more round prints what came meanwhile
                }
            }
        }
    }
    jack_deactivate(sink.client);
    std::printf("xruns %u\n", sink.xruns.load());
    if (sink.lost.load() > 0) {
        std::printf("lost %zu\n", sink.lost.load());
    }
    std::fflush(stdout);
    jack_client_close(sink.client);
    close(sink.eventFd);
    return result;
}
