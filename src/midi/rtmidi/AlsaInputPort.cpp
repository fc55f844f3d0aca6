#include "midi/rtmidi/AlsaInputPort.h"

#include "midi/rtmidi/AlsaSequencer.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace zelton::midi {

namespace {

// Events the sequencer keeps for us while our thread is late (the kernel allows up to 2000; its
// default of 200 runs over within a second of dense System Exclusive data), and room in the
// library for the largest event such a pool can carry.
constexpr int kInputPool = 1000;
constexpr std::size_t kInputBufferBytes = 64 * 1024;
// Bytes of the longest event other than System Exclusive data (three, with room to spare).
constexpr std::size_t kShortEventBytes = 16;

} // namespace

std::unique_ptr<AlsaInputPort> AlsaInputPort::Open(const std::string& rawName,
                                                   const std::string& clientName, Deliver deliver,
                                                   Interrupted interrupted, Find find,
                                                   MMRESULT& result) {
    auto port = std::unique_ptr<AlsaInputPort>(new AlsaInputPort);
    port->deliver_ = std::move(deliver);
    port->interrupted_ = std::move(interrupted);
    port->find_ = std::move(find);
    if (snd_seq_open(&port->seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        port->seq_ = nullptr;
        result = MMSYSERR_NODRIVER;
        return nullptr;
    }
    snd_seq_set_client_name(port->seq_, clientName.c_str());
    snd_seq_set_client_pool_input(port->seq_, kInputPool);
    snd_seq_set_input_buffer_size(port->seq_, kInputBufferBytes);
    const int own = snd_seq_create_simple_port(
        port->seq_, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    port->stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (own < 0 || port->stopFd_ < 0 || snd_midi_event_new(0, &port->decoder_) < 0) {
        port->decoder_ = nullptr;
        result = MMSYSERR_NOMEM;
        return nullptr;
    }
    // Every message with its status byte: the events carry no running status to undo.
    snd_midi_event_no_status(port->decoder_, 1);
    port->own_ = AlsaAddress{snd_seq_client_id(port->seq_), own};
    if (!port->Subscribe(rawName)) {
        result = MIDIERR_NODEVICE; // gone since it was listed
        return nullptr;
    }
    port->thread_ = std::thread([p = port.get()] { p->Run(); });
    result = MMSYSERR_NOERROR;
    return port;
}

AlsaInputPort::~AlsaInputPort() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        static_cast<void>(::write(stopFd_, &one, sizeof one));
        thread_.join();
    }
    if (stopFd_ >= 0) {
        ::close(stopFd_);
    }
    if (decoder_ != nullptr) {
        snd_midi_event_free(decoder_);
    }
    if (seq_ != nullptr) {
        snd_seq_close(seq_); // ends the subscription too
    }
}

bool AlsaInputPort::Subscribe(const std::string& rawName) {
    const auto address = ParseAlsaAddress(rawName);
    if (!address) {
        return false;
    }
    const auto info = AlsaSequencer::PortAt(seq_, *address);
    if (!info || info->name != StripAlsaAddress(rawName) ||
        snd_seq_connect_from(seq_, own_.port, address->client, address->port) < 0) {
        return false;
    }
    source_ = *address;
    return true;
}

void AlsaInputPort::Run() {
    const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)) + 1);
    fds[0] = pollfd{stopFd_, POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    using Clock = std::chrono::steady_clock;
    const auto checkEvery = std::chrono::milliseconds(kResubscribeMilliseconds);
    auto nextCheck = Clock::now() + checkEvery;
    for (;;) {
        const int ready = ::poll(fds.data(), fds.size(), kResubscribeMilliseconds);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        ReadEvents();
        if (Clock::now() >= nextCheck) {
            CheckSubscription();
            nextCheck = Clock::now() + checkEvery;
        }
    }
}

void AlsaInputPort::ReadEvents() {
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int got = snd_seq_event_input(seq_, &event);
        if (got == -ENOSPC) {
            // The sequencer's pool for us ran over and dropped what it held.
            interrupted_(true);
            continue;
        }
        if (got < 0 || event == nullptr) {
            return; // nothing more now (-EAGAIN), or a failure the next wake-up tries again
        }
        // Only the device's messages: not the system's notices, nor anything another program
        // sends to our port.
        if (!source_ || event->source.client != source_->client ||
            event->source.port != source_->port) {
            continue;
        }
        if (event->type == SND_SEQ_EVENT_SYSEX) {
            deliver_({static_cast<const std::uint8_t*>(event->data.ext.ptr), event->data.ext.len});
            continue;
        }
        std::uint8_t bytes[kShortEventBytes];
        const long length = snd_midi_event_decode(decoder_, bytes, sizeof bytes, event);
        if (length > 0) {
            deliver_({bytes, static_cast<std::size_t>(length)});
        }
    }
}

void AlsaInputPort::CheckSubscription() {
    if (source_ && AlsaSequencer::Subscribed(seq_, *source_, own_)) {
        return;
    }
    // The device went away, taking our subscription with it; it may be back by now.
    if (source_) {
        source_.reset();
        interrupted_(false);
    }
    if (const auto rawName = find_()) {
        static_cast<void>(Subscribe(*rawName));
    }
}

} // namespace zelton::midi
