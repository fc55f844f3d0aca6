// zelton-alsa-sink: an ALSA sequencer port that records what arrives, for integration tests;
// it stands for the converter behind a MIDI interface. It speaks the line protocol of
// zelton-jack-sink, so the same test helper runs it.
//
// Usage: zelton-alsa-sink --client NAME [--port NAME] [--count N] [--timeout-ms T]
//                         [--drop-after N]
//
// Prints, one line each, flushed at once:
//   ready CLIENT:PORT 1000000 0   once the port exists (times count microseconds)
//   event USEC HEX...             per MIDI message: when the kernel delivered it to the port,
//                                 on the client's own queue, and its bytes
//   xruns 0                       at the end (a kernel sequencer has no cycles to miss)
// and exits 0 after N messages (--count, 0 for no limit) or when standard input reaches its
// end; 1 when the timeout (default 30 s) passes first, 2 when there is no sequencer. With
// --drop-after N it removes every subscription to its port once N messages came, as a receiver
// that no longer wants what a sender sends, and goes on recording.
//
// The kernel stamps each event as it enters the port, so the times do not depend on when this
// process gets to run; but a queue's time advances only at its timer's ticks (4 ms with the
// system timer), and a late tick holds it back: the times show, they do not measure gaps.
// A System Exclusive message that arrives in several events (as from a raw MIDI device) is
// joined and reported at the time of its first part; real-time bytes within it are reported on
// their own, as on the wire.

#include "AlsaClient.h"

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zelton::test::AlsaClient;
using zelton::test::AlsaClientOptions;

constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr long kMaxDecodedBytes = 16;

std::uint32_t Microseconds(const snd_seq_event_t& event) {
    const snd_seq_real_time_t& time = event.time.time;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(time.tv_sec) * 1000000U +
                                      time.tv_nsec / 1000U);
}

void Print(std::uint32_t time, const std::vector<std::uint8_t>& bytes) {
    std::string line = "event " + std::to_string(time);
    char hex[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", byte);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Sink {
public:
    bool Open(const AlsaClientOptions& options) {
        dropAfter_ = options.dropAfter;
        if (!client_.Open("zelton-alsa-sink", options.client)) {
            return false;
        }
        queue_ = snd_seq_alloc_named_queue(client_.seq, "zelton-alsa-sink");
        snd_seq_port_info_t* info = nullptr;
        snd_seq_port_info_alloca(&info);
        snd_seq_port_info_set_name(info, options.port.c_str());
        snd_seq_port_info_set_capability(info,
                                         SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        snd_seq_port_info_set_type(info,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        snd_seq_port_info_set_timestamping(info, 1);
        snd_seq_port_info_set_timestamp_real(info, 1);
        snd_seq_port_info_set_timestamp_queue(info, queue_);
        if (queue_ < 0 || snd_seq_create_port(client_.seq, info) < 0 ||
            snd_seq_start_queue(client_.seq, queue_, nullptr) < 0 ||
            snd_seq_drain_output(client_.seq) < 0 ||
            snd_midi_event_new(kMaxDecodedBytes, &coder_) < 0) {
            std::fprintf(stderr, "zelton-alsa-sink: cannot set up the port\n");
            return false;
        }
        client_.port = snd_seq_port_info_get_port(info);
        snd_midi_event_no_status(coder_, 1); // every message with its status byte
        name_ = client_.DeviceName(options.port);
        return true;
    }

    ~Sink() {
        if (coder_ != nullptr) {
            snd_midi_event_free(coder_);
        }
    }

    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] long Printed() const { return printed_; }

    // Handles every event that has arrived.
    void Drain() {
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input_pending(client_.seq, 1) > 0 &&
               snd_seq_event_input(client_.seq, &event) >= 0) {
            Handle(*event);
        }
    }

    [[nodiscard]] std::vector<pollfd> PollDescriptors() const {
        std::vector<pollfd> fds(
            static_cast<std::size_t>(snd_seq_poll_descriptors_count(client_.seq, POLLIN)));
        snd_seq_poll_descriptors(client_.seq, fds.data(), static_cast<unsigned>(fds.size()),
                                 POLLIN);
        return fds;
    }

private:
    void Handle(const snd_seq_event_t& event) {
        if (event.type == SND_SEQ_EVENT_SYSEX) {
            const auto* bytes = static_cast<const std::uint8_t*>(event.data.ext.ptr);
            if (sysex_.empty()) {
                sysexTime_ = Microseconds(event);
            }
            sysex_.insert(sysex_.end(), bytes, bytes + event.data.ext.len);
            if (!sysex_.empty() && sysex_.back() == kSysexEnd) {
                Emit(sysexTime_, sysex_);
                sysex_.clear();
            }
            return;
        }
        std::uint8_t buffer[kMaxDecodedBytes];
        const long length = snd_midi_event_decode(coder_, buffer, sizeof buffer, &event);
        if (length > 0) { // announcements and other non-MIDI events decode to nothing
            Emit(Microseconds(event), std::vector<std::uint8_t>(buffer, buffer + length));
        }
    }

    void Emit(std::uint32_t time, const std::vector<std::uint8_t>& bytes) {
        Print(time, bytes);
        ++printed_;
        if (printed_ == dropAfter_) {
            DropSubscriptions();
        }
    }

    void DropSubscriptions() {
        snd_seq_query_subscribe_t* query = nullptr;
        snd_seq_query_subscribe_alloca(&query);
        const snd_seq_addr_t own{static_cast<unsigned char>(snd_seq_client_id(client_.seq)),
                                 static_cast<unsigned char>(client_.port)};
        snd_seq_query_subscribe_set_root(query, &own);
        snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_WRITE);
        std::vector<snd_seq_addr_t> senders;
        for (int index = 0;; ++index) {
            snd_seq_query_subscribe_set_index(query, index);
            if (snd_seq_query_port_subscribers(client_.seq, query) < 0) {
                break;
            }
            senders.push_back(*snd_seq_query_subscribe_get_addr(query));
        }
        for (const snd_seq_addr_t& sender : senders) {
            snd_seq_disconnect_from(client_.seq, client_.port, sender.client, sender.port);
        }
    }

    AlsaClient client_;
    int queue_ = -1;
    snd_midi_event_t* coder_ = nullptr;
    std::string name_;
    std::vector<std::uint8_t> sysex_;
    std::uint32_t sysexTime_ = 0;
    long printed_ = 0;
    long dropAfter_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    AlsaClientOptions options;
    options.port = "in";
    if (!zelton::test::ParseAlsaClientOptions(argc, argv, options) || options.client.empty()) {
        std::fprintf(stderr, "usage: zelton-alsa-sink --client NAME [--port NAME] [--count N] "
                             "[--timeout-ms T]\n");
        return 2;
    }
    Sink sink;
    if (!sink.Open(options)) {
        return 2;
    }
    std::printf("ready %s 1000000 0\n", sink.Name().c_str());
    std::fflush(stdout);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    int result = 1;
    bool inputOpen = true;
    for (;;) {
        sink.Drain();
        if ((options.count > 0 && sink.Printed() >= options.count) || !inputOpen) {
            result = 0;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "zelton-alsa-sink: timed out after %ld messages\n",
                         sink.Printed());
            break;
        }
        std::vector<pollfd> fds = sink.PollDescriptors();
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) > 0 &&
            (fds.back().revents & (POLLIN | POLLHUP)) != 0) {
            char discard[256];
            if (read(STDIN_FILENO, discard, sizeof discard) <= 0) {
                inputOpen = false; // one more round prints what came meanwhile
            }
        }
    }
    std::printf("xruns 0\n");
    std::fflush(stdout);
    return result;
}
