#include "midi/jack/JackClient.h"

#include <cmath>
#include <condition_variable>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zelton::midi::jack {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::microseconds kPoll{100};

std::string PortName(jack_client_t* client, jack_port_id_t id) {
    const jack_port_t* port = jack_port_by_id(client, id);
    const char* name = port != nullptr ? jack_port_name(port) : nullptr;
    return name != nullptr ? name : std::string();
}

// What belongs to a client that was given up stays allocated for the life of the process: the
// client may wake up and use it at any time. The leak checker is told so.
void KeepForGood(const void* given) {
#if defined(__SANITIZE_ADDRESS__)
    if (given != nullptr) {
        __lsan_ignore_object(given);
    }
#else
    (void)given;
#endif
}

} // namespace

JackClient* JackClient::Owner(void* relay) {
    auto* through = static_cast<Relay*>(relay);
    return through->live.load() ? through->owner : nullptr;
}

// One lock for every request's answer, taken by each request thread when its answer is there,
// even one answered after the wait was given up, and by each new request: whatever a late answer
// did inside libjack (its sockets) comes before whatever the next request does there.
static std::mutex answersMutex;
static std::condition_variable answersChanged;

template <typename Request>
auto JackClient::AskServer(Request request) -> std::optional<decltype(request())> {
    using Result = decltype(request());
    auto answer = std::make_shared<std::optional<Result>>();
    std::unique_lock lock(answersMutex);
    // Detached: a request the server never answers keeps its thread, and nothing else, for good.
    std::thread([answer, request = std::move(request)]() mutable {
        Result result = request();
        std::lock_guard answered(answersMutex);
        *answer = std::move(result);
        answersChanged.notify_all();
    }).detach();
    if (!answersChanged.wait_for(lock, kAnswerWait, [&] { return answer->has_value(); })) {
        return std::nullopt;
    }
    return *answer;
}

template <typename Request>
auto JackClient::Ask(Request request) -> std::optional<decltype(request())> {
    if (abandoned_.load()) {
        return std::nullopt;
    }
    return AskServer(std::move(request));
}

JackClient::JackClient(std::string name) : name_(std::move(name)) {}

JackClient::~JackClient() {
    std::lock_guard lock(mutex_);
    Close();
    CloseGivenUpLocked();
}

bool JackClient::Relay::AddOutput(jack_port_t* port) {
    for (auto& slot : outputs) {
        jack_port_t* expected = nullptr;
        if (slot.compare_exchange_strong(expected, port)) {
            return true;
        }
    }
    return false;
}

void JackClient::Relay::RemoveOutput(jack_port_t* port) {
    for (auto& slot : outputs) {
        jack_port_t* expected = port;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

void JackClient::Relay::EmptyOutputs(jack_nframes_t frames) const noexcept {
    for (const auto& slot : outputs) {
        if (jack_port_t* port = slot.load()) {
            if (void* buffer = jack_port_get_buffer(port, frames)) {
                jack_midi_clear_buffer(buffer);
            }
        }
    }
}

void JackClient::AbandonLocked() {
    abandoned_.store(true);
    gone_.store(true);
    jack_client_t* client = client_.exchange(nullptr);
    if (relay_ != nullptr) {
        relay_->live.store(false);
        KeepForGood(relay_);
        givenUp_.push_back({client, relay_});
        relay_ = nullptr;
    }
    KeepForGood(client);
    // A callback that began before may still be running the processors.
    AwaitCallbackEnd();
    // The devices learn it as of a server that went away.
    Notify([](JackGraphObserver& observer) { observer.ServerGone(); });
}

void JackClient::CloseGivenUpLocked() {
    for (auto given = givenUp_.begin(); given != givenUp_.end();) {
        if (!given->relay->ranSinceGivenUp.load()) {
            ++given;
            continue;
        }
        // The server runs it again, so it answers: the client is deactivated and closed, and
        // its relay goes once the client calls no more. Should the server fall silent again
        // meanwhile, the request does all that whenever it is answered.
        const GivenUp closing = *given;
        given = givenUp_.erase(given);
        const std::optional<int> closed = AskServer([closing] {
            jack_deactivate(closing.client);
            const int result = jack_client_close(closing.client);
            delete closing.relay;
            return result;
        });
        static_cast<void>(closed); // the client is ours no more either way
    }
}

void JackClient::AwaitOneWholeCycle() const {
    // The cycle under way, if any, and one that begins after this call. A server that stopped
    // running cycles is not waited for long: the request that follows fails on it anyway.
    const std::uint64_t seen = cycles_.load();
    const double period = static_cast<double>(period_.load()) / sampleRate_.load();
    const Clock::time_point deadline =
        Clock::now() + kPoll * 100 +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(4 * period));
    while (cycles_.load() < seen + 2 && !gone_.load() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
}

void JackClient::AwaitCallbackEnd() const {
    const std::uint64_t seen = inProcess_.load();
    if (seen % 2 == 0) {
        return;
    }
    const Clock::time_point deadline = Clock::now() + kCycleWait;
    while (inProcess_.load() == seen && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
}

void JackClient::Close() {
    jack_client_t* client = client_.load();
    if (client == nullptr) {
        return;
    }
    const bool gone = gone_.load();
    const std::optional<int> closed = Ask([client, gone] {
        if (!gone) {
            jack_deactivate(client);
        }
        return jack_client_close(client);
    });
    if (!closed) {
        AbandonLocked();
        return;
    }
    client_.store(nullptr);
    delete relay_; // the client calls no more
    relay_ = nullptr;
}

bool JackClient::Connect() {
    std::lock_guard lock(mutex_);
    CloseGivenUpLocked();
    if (client_.load() != nullptr && !gone_.load()) {
        return true;
    }
    // The server went away (or the client was given up): a new one may be there, but ports of
    // the old client may still be in use by devices, which then fail on their own; a new client
    // waits for them.
    for (const auto& slot : processors_) {
        if (slot.load() != nullptr) {
            return false;
        }
    }
    if (client_.load() != nullptr) {
        Close();
    }
    if (failed_ && Clock::now() - failedAt_ < kServerRetry) {
        return false;
    }
    // An earlier request the server has not answered yet is not joined by another one: a server
    // stopped for minutes would otherwise gather a thread every few seconds.
    if (opening_ && opening_->load()) {
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    // A client given up is behind us: a new one is asked for, with a new chance to answer.
    abandoned_.store(false);
    const std::string name = name_;
    opening_ = std::make_shared<std::atomic<bool>>(true);
    const std::optional<jack_client_t*> opened = Ask([name, opening = opening_] {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        // Opened after the wait was given up, it belongs to nobody.
        KeepForGood(client);
        opening->store(false);
        return client;
    });
    if (!opened || *opened == nullptr) {
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    jack_client_t* client = *opened;
    failed_ = false;
    gone_.store(false);
    sampleRate_.store(jack_get_sample_rate(client));
    period_.store(jack_get_buffer_size(client));
    auto relay = std::make_unique<Relay>(*this);
    void* through = relay.get();
    jack_on_shutdown(client, &JackClient::OnShutdown, through);
    if (jack_set_process_callback(client, &JackClient::OnProcess, through) != 0 ||
        jack_set_xrun_callback(client, &JackClient::OnXrun, through) != 0 ||
        jack_set_buffer_size_callback(client, &JackClient::OnBufferSize, through) != 0 ||
        jack_set_sample_rate_callback(client, &JackClient::OnSampleRate, through) != 0 ||
        jack_set_port_registration_callback(client, &JackClient::OnPortRegistration, through) !=
            0 ||
        jack_set_client_registration_callback(client, &JackClient::OnClientRegistration, through) !=
            0 ||
        jack_set_port_connect_callback(client, &JackClient::OnPortConnect, through) != 0) {
        (void)Ask([client] { return jack_client_close(client); });
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    relay_ = relay.release();
    client_.store(client); // before the first cycle, which reads it
    const std::optional<int> activated = Ask([client] { return jack_activate(client); });
    if (!activated) {
        AbandonLocked();
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    if (*activated != 0) {
        Close();
        failed_ = true;
        failedAt_ = Clock::now();
        return false;
    }
    Notify([](JackGraphObserver& observer) { observer.ServerBack(); });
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
            // A client of ours that was given up may still be registered; the server names a
            // later one of the same name with a suffix.
            if (name.rfind(own, 0) != 0 && name.rfind(name_ + ":", 0) != 0 &&
                name.rfind(name_ + "-", 0) != 0) {
                names.push_back(name);
            }
        }
        jack_free(ports);
    }
    return names;
}

jack_port_t* JackClient::RegisterPort(const std::string& shortName, unsigned long flags) {
    std::lock_guard lock(mutex_);
    jack_client_t* client = client_.load();
    if (client == nullptr || gone_.load()) {
        return nullptr;
    }
    const std::optional<jack_port_t*> port = Ask([client, shortName, flags] {
        return jack_port_register(client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    });
    if (!port) {
        AbandonLocked();
        return nullptr;
    }
    if (*port != nullptr && (flags & JackPortIsOutput) != 0 && !relay_->AddOutput(*port)) {
        // A port that no cycle would empty must not stay.
        if (!Ask([client, registered = *port] {
                return jack_port_unregister(client, registered);
            })) {
            AbandonLocked();
        }
        return nullptr;
    }
    return *port;
}

bool JackClient::ConnectPorts(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    jack_client_t* client = client_.load();
    if (client == nullptr || gone_.load()) {
        return false;
    }
    const std::optional<int> connected =
        Ask([client, from, to] { return jack_connect(client, from.c_str(), to.c_str()); });
    if (!connected) {
        AbandonLocked();
        return false;
    }
    return *connected == 0;
}

void JackClient::UnregisterPort(jack_port_t* port) {
    std::lock_guard lock(mutex_);
    jack_client_t* client = client_.load();
    if (port == nullptr || client == nullptr || gone_.load()) {
        // A client given up keeps emptying the port as long as it runs.
        return;
    }
    // What the port's last cycle carried is emptied by the next one; then no cycle touches the
    // port once its unregistration is asked for.
    Relay* relay = relay_;
    AwaitOneWholeCycle();
    relay->RemoveOutput(port);
    AwaitCallbackEnd();
    if (!Ask([client, port] { return jack_port_unregister(client, port); })) {
        // Still registered for all the server knows, and what it holds may be read again once
        // the server wakes up: the client given up empties it in every cycle it still runs.
        static_cast<void>(relay->AddOutput(port));
        AbandonLocked();
    }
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
    AwaitCallbackEnd();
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
    auto* relay = static_cast<Relay*>(self);
    // Whatever the last cycle left in an output port would reach its readers again.
    relay->EmptyOutputs(frames);
    JackClient* client = Owner(self);
    if (client == nullptr) {
        relay->ranSinceGivenUp.store(true);
        return 0;
    }
    client->inProcess_.fetch_add(1);
    jack_client_t* raw = client->client_.load(std::memory_order_relaxed);
    // When the server began this cycle, by what jack.h promises: the frames since then, read at
    // the start of the callback, taken back from JACK's own clock. The next cycle begins a period
    // after; this callback is in time if it ends before that. (The DLL's estimate of the next
    // cycle's start, from jack_get_cycle_times, lags far behind the server's clock for seconds
    // after an xrun on JACK2; and the frame time is promised constant during the callback, so it
    // cannot tell that the server moved on.)
    const jack_time_t began = jack_get_time();
    const auto since = static_cast<std::int64_t>(jack_frames_since_cycle_start(raw));
    const double usecsPerFrame = 1e6 / static_cast<double>(client->sampleRate_.load());
    const auto deadline =
        static_cast<std::int64_t>(began) +
        std::llround(static_cast<double>(static_cast<std::int64_t>(frames) - since) *
                     usecsPerFrame);
    JackCycle cycle;
    cycle.start = jack_last_frame_time(raw);
    cycle.frames = frames;
    for (auto& slot : client->processors_) {
        if (JackProcessor* processor = slot.load()) {
            processor->Process(cycle);
        }
    }
    const bool inTime = static_cast<std::int64_t>(jack_get_time()) < deadline;
    for (auto& slot : client->processors_) {
        if (JackProcessor* processor = slot.load()) {
            processor->Ended(cycle, inTime);
        }
    }
    client->cycles_.fetch_add(1);
    client->inProcess_.fetch_add(1);
    return 0;
}

int JackClient::OnXrun(void* self) {
    JackClient* client = Owner(self);
    if (client == nullptr) {
        return 0;
    }
    client->xruns_.fetch_add(1);
    client->Notify([](JackGraphObserver& observer) { observer.Xrun(); });
    return 0;
}

int JackClient::OnBufferSize(jack_nframes_t frames, void* self) {
    if (JackClient* client = Owner(self)) {
        client->period_.store(frames);
    }
    return 0;
}

int JackClient::OnSampleRate(jack_nframes_t rate, void* self) {
    if (JackClient* client = Owner(self); client != nullptr && rate > 0) {
        client->sampleRate_.store(rate);
    }
    return 0;
}

void JackClient::OnShutdown(void* self) {
    JackClient* client = Owner(self);
    if (client == nullptr) {
        return;
    }
    client->gone_.store(true);
    // The client is of no use from here on; it is closed by the next Connect or at the end.
    client->Notify([](JackGraphObserver& observer) { observer.ServerGone(); });
}

void JackClient::OnPortRegistration(jack_port_id_t port, int registered, void* self) {
    JackClient* client = Owner(self);
    if (client == nullptr) {
        return;
    }
    const std::string name = PortName(client->client_.load(), port);
    client->Notify(
        [&](JackGraphObserver& observer) { observer.PortRegistered(name, registered != 0); });
}

void JackClient::OnClientRegistration(const char* name, int registered, void* self) {
    JackClient* client = Owner(self);
    if (client == nullptr) {
        return;
    }
    const std::string text = name != nullptr ? name : "";
    client->Notify(
        [&](JackGraphObserver& observer) { observer.ClientRegistered(text, registered != 0); });
}

void JackClient::OnPortConnect(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    JackClient* client = Owner(self);
    if (client == nullptr) {
        return;
    }
    const std::string from = PortName(client->client_.load(), a);
    const std::string to = PortName(client->client_.load(), b);
    client->Notify(
        [&](JackGraphObserver& observer) { observer.PortsConnected(from, to, connected != 0); });
}

} // namespace zelton::midi::jack
