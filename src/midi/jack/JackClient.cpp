#include "midi/jack/JackClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>

namespace zelton::midi::jack {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::microseconds kPoll{100};

std::string PortName(jack_client_t* client, jack_port_id_t id) {
    const jack_port_t* port = jack_port_by_id(client, id);
    const char* name = port != nullptr ? jack_port_name(port) : nullptr;
    return name != nullptr ? name : std::string();
}

} // namespace

JackClient::JackClient(std::string name) : name_(std::move(name)) {}

JackClient::~JackClient() {
    std::lock_guard lock(mutex_);
    Close();
}

void JackClient::Close() {
    jack_client_t* client = client_.exchange(nullptr);
    if (client == nullptr) {
        return;
    }
    if (!gone_.load()) {
        jack_deactivate(client);
    }
    jack_client_close(client);
}

bool JackClient::Connect() {
    std::lock_guard lock(mutex_);
    if (client_.load() != nullptr && !gone_.load()) {
        return true;
    }
    if (client_.load() != nullptr) {
        // The server went away: a new one may be there, but ports of the old client may still
        // be in use by devices, which then fail on their own; a new client waits for them.
        for (const auto& slot : processors_) {
            if (slot.load() != nullptr) {
                return false;
            }
        }
        Close();
    }
    if (failed_ && Clock::now() - failedAt_ < kServerRetry) {
        return false;
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name_.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    failed_ = false;
    gone_.store(false);
    running_ = false;
    sampleRate_.store(jack_get_sample_rate(client));
    period_.store(jack_get_buffer_size(client));
    jack_on_shutdown(client, &JackClient::OnShutdown, this);
    if (jack_set_process_callback(client, &JackClient::OnProcess, this) != 0 ||
        jack_set_xrun_callback(client, &JackClient::OnXrun, this) != 0 ||
        jack_set_buffer_size_callback(client, &JackClient::OnBufferSize, this) != 0 ||
        jack_set_port_registration_callback(client, &JackClient::OnPortRegistration, this) != 0 ||
        jack_set_client_registration_callback(client, &JackClient::OnClientRegistration, this) !=
            0 ||
        jack_set_port_connect_callback(client, &JackClient::OnPortConnect, this) != 0) {
        jack_client_close(client);
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    client_.store(client); // before the first cycle, which reads it
    if (jack_activate(client) != 0) {
        client_.store(nullptr);
        jack_client_close(client);
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    return true;
}

bool JackClient::Connected() const {
    std::lock_guard lock(mutex_);
    return client_.load() != nullptr && !gone_.load();
}

std::string JackClient::PortPrefix() const {
    std::lock_guard lock(mutex_);
    jack_client_t* client = client_.load();
    if (client == nullptr) {
        return name_ + ":";
    }
    return std::string(jack_get_client_name(client)) + ":";
}

std::vector<std::string> JackClient::MidiPorts(unsigned long flags) {
    std::vector<std::string> names;
    if (!Connect()) {
        return names;
    }
    const std::string own = PortPrefix();
    std::lock_guard lock(mutex_);
    if (const char** ports =
            jack_get_ports(client_.load(), nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port) {
            const std::string name = *port;
            if (name.rfind(own, 0) != 0) {
                names.push_back(name);
            }
        }
        jack_free(ports);
    }
    return names;
}

bool JackClient::AddProcessor(JackProcessor& processor) {
    for (auto& slot : processors_) {
        JackProcessor* expected = nullptr;
        if (slot.compare_exchange_strong(expected, &processor)) {
            return true;
        }
    }
    return false;
}

void JackClient::RemoveProcessor(JackProcessor& processor) {
    for (auto& slot : processors_) {
        JackProcessor* expected = &processor;
        slot.compare_exchange_strong(expected, nullptr);
    }
    // A cycle that began before the slot was cleared may still be running the processor.
    const std::uint64_t seen = inProcess_.load();
    if (seen % 2 == 0) {
        return;
    }
    const Clock::time_point deadline = Clock::now() + kCycleWait;
    while (inProcess_.load() == seen && !gone_.load() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
}

void JackClient::AddObserver(JackGraphObserver& observer) {
    std::lock_guard lock(observersMutex_);
    observers_.push_back(&observer);
}

void JackClient::RemoveObserver(JackGraphObserver& observer) {
    std::lock_guard lock(observersMutex_);
    std::erase(observers_, &observer);
}

template <typename Call> void JackClient::Notify(Call&& call) {
    // Held while the observers run, so that one removed is never called afterwards.
    std::lock_guard lock(observersMutex_);
    for (JackGraphObserver* observer : observers_) {
        call(*observer);
    }
}

Clock::time_point JackClient::TimeOfFrame(jack_nframes_t frame) const {
    jack_client_t* client = client_.load();
    if (client == nullptr) {
        return Clock::now();
    }
    // Both clocks count microseconds; JACK's is the monotonic clock too, but may not share its
    // origin with the steady clock, so the frame's distance from now is what is carried over.
    const jack_time_t frameTime = jack_frames_to_time(client, frame);
    const jack_time_t now = jack_get_time();
    const auto distance = std::chrono::microseconds(static_cast<std::int64_t>(frameTime) -
                                                    static_cast<std::int64_t>(now));
    return Clock::now() + distance;
}

bool JackClient::WaitCycles(std::uint64_t count) const {
    const std::uint64_t start = cycles_.load();
    Clock::time_point lastCycle = Clock::now();
    std::uint64_t seen = start;
    while (cycles_.load() < start + count) {
        if (gone_.load()) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (const std::uint64_t cycles = cycles_.load(); cycles != seen) {
            seen = cycles;
            lastCycle = now;
        } else if (now - lastCycle > kCycleWait) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return !gone_.load();
}

int JackClient::OnProcess(jack_nframes_t frames, void* self) {
    auto* client = static_cast<JackClient*>(self);
    client->inProcess_.fetch_add(1);
    jack_client_t* raw = client->client_.load(std::memory_order_relaxed);
    JackCycle cycle;
    cycle.start = jack_last_frame_time(raw);
    cycle.frames = frames;
    cycle.previousInTime = client->running_ && !client->endedLate_;
    cycle.xruns = client->xruns_.load();
    client->running_ = true;
    for (auto& slot : client->processors_) {
        if (JackProcessor* processor = slot.load()) {
            processor->Process(cycle);
        }
    }
    // The server's frame time moves on as it begins a cycle; when it has moved while this one
    // ran, this client ended late (an xrun of its own) and a reader may have gone without it.
    client->endedLate_ = jack_last_frame_time(raw) != cycle.start;
    client->cycles_.fetch_add(1);
    client->inProcess_.fetch_add(1);
    return 0;
}

int JackClient::OnXrun(void* self) {
    auto* client = static_cast<JackClient*>(self);
    client->xruns_.fetch_add(1);
    client->Notify([](JackGraphObserver& observer) { observer.Xrun(); });
    return 0;
}

int JackClient::OnBufferSize(jack_nframes_t frames, void* self) {
    static_cast<JackClient*>(self)->period_.store(frames);
    return 0;
}

void JackClient::OnShutdown(void* self) {
    auto* client = static_cast<JackClient*>(self);
    client->gone_.store(true);
    // The client is of no use from here on; it is closed by the next Connect or at the end.
    client->Notify([](JackGraphObserver& observer) { observer.ServerGone(); });
}

void JackClient::OnPortRegistration(jack_port_id_t port, int registered, void* self) {
    auto* client = static_cast<JackClient*>(self);
    const std::string name = PortName(client->client_.load(), port);
    client->Notify(
        [&](JackGraphObserver& observer) { observer.PortRegistered(name, registered != 0); });
}

void JackClient::OnClientRegistration(const char* name, int registered, void* self) {
    auto* client = static_cast<JackClient*>(self);
    const std::string text = name != nullptr ? name : "";
    client->Notify(
        [&](JackGraphObserver& observer) { observer.ClientRegistered(text, registered != 0); });
}

void JackClient::OnPortConnect(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    auto* client = static_cast<JackClient*>(self);
    const std::string from = PortName(client->client_.load(), a);
    const std::string to = PortName(client->client_.load(), b);
    client->Notify(
        [&](JackGraphObserver& observer) { observer.PortsConnected(from, to, connected != 0); });
}

} // namespace zelton::midi::jack
