/*
 * Backs the test helpers: raw MIDI access to the virmidi card, binding and unbinding that card
 * through sysfs, and lookups of sequencer ports by their listed name. RawMidiDevice opens both
 * directions of one card-0 device at once, non-blocking, with input stamped on the monotonic
 * clock; ReadTimed groups bytes by those stamps, and Read and Write build on it and on the output
 * side. Each port lookup opens its own short-lived Looker client, finds the address by name and,
 * for the counts, asks the kernel for its subscriptions before the client closes at the end of the
 * call.
 */
#include "AlsaTestSupport.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelton::test {
namespace {

// The driver's bind and unbind files take the platform device name as what they are written.
constexpr const char* kVirmidiDriver = "/sys/bus/platform/drivers/snd_virmidi";
constexpr const char* kVirmidiPlatformDevice = "snd_virmidi.0";

// A sequencer client for looking around, closed when it goes.
class Looker {
public:
    Looker() {
        // Output only and non-blocking; on failure seq_ stays null, so Find yields nothing and the
        // lookups report no port.
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
            seq_ = nullptr;
        }
    }
    ~Looker() {
        if (seq_ != nullptr) {
            snd_seq_close(seq_);
        }
    }
    Looker(const Looker&) = delete;
    Looker& operator=(const Looker&) = delete;

    // The address of the port listed as "Client:Port".
    std::optional<snd_seq_addr_t> Find(const std::string& portName) {
        if (seq_ == nullptr) {
            return std::nullopt;
        }
        snd_seq_client_info_t* client = nullptr;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_t* port = nullptr;
        snd_seq_port_info_alloca(&port);
        // Starting at -1 makes the first query return the lowest client; the port loop below
        // starts the same way.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(seq_, client) >= 0) {
            snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(seq_, port) >= 0) {
                // The first port whose "client name:port name" matches wins, so of two ports
                // listed under one name the one met first in the kernel's order is returned.
                if (std::string(snd_seq_client_info_get_name(client)) + ":" +
                        snd_seq_port_info_get_name(port) ==
                    portName) {
                    return *snd_seq_port_info_get_addr(port);
                }
            }
        }
        return std::nullopt;
    }

    // Only called after Find succeeded, so seq_ is open here.
    int Subscribers(const snd_seq_addr_t& address, snd_seq_query_subs_type_t type) {
        snd_seq_query_subscribe_t* query = nullptr;
        snd_seq_query_subscribe_alloca(&query);
        snd_seq_query_subscribe_set_root(query, &address);
        snd_seq_query_subscribe_set_type(query, type);
        int count = 0;
        // Asks for subscription 0, 1, 2 and so on until the kernel refuses; with two subscriptions
        // indexes 0 and 1 succeed, 2 fails, and 2 is returned.
        for (;; ++count) {
            snd_seq_query_subscribe_set_index(query, count);
            if (snd_seq_query_port_subscribers(seq_, query) < 0) {
                return count;
            }
        }
    }

private:
    snd_seq_t* seq_ = nullptr;
};

bool WriteSysfs(const std::string& path, const std::string& value) {
    std::ofstream file(path);
    file << value;
    file.flush();
    // False when the file could not be opened or the write or flush failed.
    return static_cast<bool>(file);
}

} // namespace

std::string VirmidiPortName(int device) {
    // Device 2 gives "Virtual Raw MIDI 0-2:VirMIDI 0-2".
    const std::string number = "0-" + std::to_string(device);
    return "Virtual Raw MIDI " + number + ":VirMIDI " + number;
}

bool HasVirmidiCard() {
    struct stat status {};
    // Only the sequencer node and the first raw MIDI device of card 0 are checked.
    return ::stat("/dev/snd/seq", &status) == 0 && ::stat("/dev/snd/midiC0D0", &status) == 0;
}

RawMidiDevice::RawMidiDevice(int device) {
    const std::string name = "hw:0," + std::to_string(device);
    // "hw:0,N" is card 0, device N; on failure both handles stay null and IsOpen is false.
    if (snd_rawmidi_open(&in_, &out_, name.c_str(), SND_RAWMIDI_NONBLOCK) < 0) {
        in_ = out_ = nullptr;
        return;
    }
    snd_rawmidi_params_t* params = nullptr;
    snd_rawmidi_params_alloca(&params);
    // Timestamped reading is what lets snd_rawmidi_tread report when bytes came; any failure here
    // closes both directions.
    if (snd_rawmidi_params_current(in_, params) < 0 ||
        snd_rawmidi_params_set_read_mode(in_, params, SND_RAWMIDI_READ_TSTAMP) < 0 ||
        snd_rawmidi_params_set_clock_type(in_, params, SND_RAWMIDI_CLOCK_MONOTONIC) < 0 ||
        snd_rawmidi_params(in_, params) < 0) {
        snd_rawmidi_close(in_);
        snd_rawmidi_close(out_);
        in_ = out_ = nullptr;
        return;
    }
    // The driver keeps what comes in only from the first read on: start input now.
    timespec time{};
    std::uint8_t byte = 0;
    static_cast<void>(snd_rawmidi_tread(in_, &time, &byte, 1));
}

RawMidiDevice::~RawMidiDevice() {
    if (in_ != nullptr) {
        snd_rawmidi_close(in_);
    }
    if (out_ != nullptr) {
        snd_rawmidi_close(out_);
    }
}

std::vector<CableArrival> RawMidiDevice::ReadTimed(std::size_t count,
                                                   std::chrono::milliseconds timeout) {
    std::vector<CableArrival> arrivals;
    std::size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got < count) {
        std::uint8_t buffer[256];
        timespec time{};
        // Each successful call returns bytes that share one timestamp, at most 256 of them.
        const ssize_t read = snd_rawmidi_tread(in_, &time, buffer, sizeof buffer);
        if (read > 0) {
            const std::int64_t nanoseconds =
                static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
            // Reads with the same stamp join one arrival: 300 bytes stamped alike, read as 256 and
            // 44, become a single arrival of 300.
            if (arrivals.empty() || arrivals.back().nanoseconds != nanoseconds) {
                arrivals.push_back({nanoseconds, {}});
            }
            arrivals.back().bytes.insert(arrivals.back().bytes.end(), buffer, buffer + read);
            // A read is not limited to count, so more than count bytes may be returned.
            got += static_cast<std::size_t>(read);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{};
        // Stops on any error but -EAGAIN, at the deadline, or when poll returns no ready
        // descriptor within the milliseconds left; what came so far is returned.
        if (read != -EAGAIN || left.count() <= 0 ||
            snd_rawmidi_poll_descriptors(in_, &fd, 1) != 1 ||
            ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
    }
    return arrivals;
}

std::vector<std::uint8_t> RawMidiDevice::Read(std::size_t count,
                                              std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    for (const CableArrival& arrival : ReadTimed(count, timeout)) {
        bytes.insert(bytes.end(), arrival.bytes.begin(), arrival.bytes.end());
    }
    return bytes;
}

bool RawMidiDevice::Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    // Each -EAGAIN waits up to 100 ms for room, all within five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (written < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t put = snd_rawmidi_write(out_, bytes.data() + written, bytes.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
        } else if (put != -EAGAIN) {
            return false;
        } else {
            pollfd fd{};
            if (snd_rawmidi_poll_descriptors(out_, &fd, 1) == 1) {
                static_cast<void>(::poll(&fd, 1, 100));
            }
        }
    }
    // Draining waits until the driver has passed the bytes on; bytes left at the deadline give
    // false.
    return written == bytes.size() && snd_rawmidi_drain(out_) >= 0;
}

bool UnplugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/unbind", kVirmidiPlatformDevice);
}

bool PlugVirmidiCard() {
    return WriteSysfs(std::string(kVirmidiDriver) + "/bind", kVirmidiPlatformDevice);
}

std::string AddressOf(const std::string& portName) {
    Looker looker;
    const auto address = looker.Find(portName);
    // Formats as client:port, "16:0"; empty when the port is not found or the sequencer could not
    // be opened.
    return address ? std::to_string(address->client) + ":" + std::to_string(address->port)
                   : std::string();
}

int SubscribersOf(const std::string& portName) {
    Looker looker;
    const auto address = looker.Find(portName);
    // The write query counts subscriptions that carry messages into the port.
    return address ? looker.Subscribers(*address, SND_SEQ_QUERY_SUBS_WRITE) : -1;
}

int ReadersOf(const std::string& portName) {
    Looker looker;
    const auto address = looker.Find(portName);
    // The read query counts subscriptions that carry messages out of it.
    return address ? looker.Subscribers(*address, SND_SEQ_QUERY_SUBS_READ) : -1;
}

std::string SequencerClients() {
    std::ifstream file("/proc/asound/seq/clients");
    std::ostringstream text;
    text << "sequencer clients:\n" << file.rdbuf();
    return text.str();
}

} // namespace zelton::test
