#include "midi/rtmidi/JackDeliveryWatch.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>

namespace zelton::midi::rtmidi {

namespace {
using Clock = std::chrono::steady_clock;
}

std::unique_ptr<JackDeliveryWatch> JackDeliveryWatch::Open(const std::string& clientName) {
    auto watch = std::unique_ptr<JackDeliveryWatch>(new JackDeliveryWatch);
    jack_status_t status{};
    watch->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (watch->client_ == nullptr) {
        return nullptr;
    }
    watch->port_ =
        jack_port_register(watch->client_, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_on_shutdown(watch->client_, &JackDeliveryWatch::Shutdown, watch.get());
    if (watch->port_ == nullptr ||
        jack_set_process_callback(watch->client_, &JackDeliveryWatch::Process, watch.get()) != 0 ||
        jack_set_xrun_callback(watch->client_, &JackDeliveryWatch::Xrun, watch.get()) != 0 ||
        jack_activate(watch->client_) != 0) {
        return nullptr; // the destructor closes the client
    }
    watch->active_ = true;
    return watch;
}

JackDeliveryWatch::~JackDeliveryWatch() {
    if (client_ != nullptr) {
        if (active_ && !gone_.load()) {
            jack_deactivate(client_);
        }
        jack_client_close(client_);
    }
}

bool JackDeliveryWatch::Follow(const std::string& destination, const std::string& ownClientPrefix) {
    jack_port_t* target = jack_port_by_name(client_, destination.c_str());
    if (target == nullptr) {
        return false;
    }
    std::string source;
    if (const char** feeding = jack_port_get_all_connections(client_, target)) {
        for (const char** name = feeding; *name != nullptr && source.empty(); ++name) {
            if (std::string(*name).rfind(ownClientPrefix, 0) == 0) {
                source = *name;
            }
        }
        jack_free(feeding);
    }
    if (source.empty() || jack_connect(client_, source.c_str(), jack_port_name(port_)) != 0) {
        return false;
    }
    // The connections just made join the graph at a later cycle; a message sent before that
    // would be lost. A server that has just changed its graph also tends to run a few cycles
    // without some clients: wait until the watch has seen a run of whole cycles (or give up on
    // that after a while and let each message be judged as it goes).
    if (WaitForCycle() != MMSYSERR_NOERROR) {
        return false;
    }
    const Clock::time_point deadline = Clock::now() + kCycleWait;
    std::uint64_t skipped = skipped_.load();
    std::uint64_t since = cycles_.load();
    while (cycles_.load() < since + kSettleCycles && Clock::now() < deadline && !gone_.load()) {
        if (const std::uint64_t now = skipped_.load(); now != skipped) {
            skipped = now;
            since = cycles_.load();
        }
        std::this_thread::sleep_for(kPoll);
    }
    return !gone_.load();
}

MMRESULT JackDeliveryWatch::WaitForCycle() const {
    const std::uint64_t start = cycles_.load();
    const Clock::time_point deadline = Clock::now() + kCycleWait;
    while (cycles_.load() < start + 2) {
        if (gone_.load() || Clock::now() > deadline) {
            return MIDIERR_NODEVICE;
        }
        // Well below one JACK period: the wait ends soon after the cycle.
        std::this_thread::sleep_for(kPoll);
    }
    return gone_.load() ? MIDIERR_NODEVICE : MMSYSERR_NOERROR;
}

void JackDeliveryWatch::ExpectNext() {
    // Whatever passed before belongs to earlier messages, already confirmed or given up on.
    read_ = written_.load(std::memory_order_acquire);
}

MMRESULT JackDeliveryWatch::Confirm(std::span<const std::uint8_t> sent) {
    const Passed expected{static_cast<std::uint32_t>(sent.size()), Hash(sent)};
    const std::uint64_t first = cycles_.load();
    const std::uint64_t skipped = skipped_.load();
    std::uint64_t cycles = first;
    Clock::time_point lastCycle = Clock::now();
    for (;;) {
        if (read_ < written_.load(std::memory_order_acquire)) {
            const Passed passed = passed_[read_ % kRingSize];
            ++read_;
            const bool same = passed.size == expected.size && passed.hash == expected.hash;
            return same ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
        }
        const Clock::time_point now = Clock::now();
        if (gone_.load()) {
            return MIDIERR_NODEVICE;
        }
        if (const std::uint64_t seen = cycles_.load(); seen != cycles) {
            cycles = seen;
            lastCycle = now;
        } else if (now - lastCycle > kCycleWait) {
            return MIDIERR_NODEVICE; // the server stopped running cycles
        }
        if (cycles - first > kConfirmCycles) {
            return skipped_.load() != skipped ? MIDIERR_UNCONFIRMED : MIDIERR_LOST;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

int JackDeliveryWatch::Process(jack_nframes_t frames, void* self) {
    auto* watch = static_cast<JackDeliveryWatch*>(self);
    const jack_nframes_t cycleStart = jack_last_frame_time(watch->client_);
    if (watch->running_ && cycleStart != watch->nextCycle_) {
        watch->skipped_.fetch_add(1);
    }
    watch->running_ = true;
    watch->nextCycle_ = cycleStart + frames;
    void* buffer = jack_port_get_buffer(watch->port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    std::uint64_t written = watch->written_.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) {
            continue;
        }
        watch->passed_[written % kRingSize] = {static_cast<std::uint32_t>(event.size),
                                               Hash({event.buffer, event.size})};
        watch->written_.store(++written, std::memory_order_release);
    }
    watch->cycles_.fetch_add(1);
    return 0;
}

int JackDeliveryWatch::Xrun(void* self) {
    static_cast<JackDeliveryWatch*>(self)->xruns_.fetch_add(1);
    return 0;
}

void JackDeliveryWatch::Shutdown(void* self) {
    static_cast<JackDeliveryWatch*>(self)->gone_.store(true);
}

std::uint64_t JackDeliveryWatch::Hash(std::span<const std::uint8_t> bytes) {
    // FNV-1a: cheap enough for the process callback, and any changed byte changes it.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    return hash;
}

} // namespace zelton::midi::rtmidi
