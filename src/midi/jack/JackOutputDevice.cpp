#include "midi/jack/JackOutputDevice.h"

#include "midi/service/HeaderRules.h"

#include <algorithm>
#include <cmath>
#include <jack/jack.h>
#include <jack/midiport.h>

namespace zelton::midi::jack {

namespace {

using Clock = std::chrono::steady_clock;

// How long the reporter sleeps when nothing happens: the longest a vanished server goes unseen.
constexpr std::chrono::milliseconds kIdleWake{20};
// How often a closing device asks again for the queue while a last cycle still holds it.
constexpr std::chrono::milliseconds kTakeAgain{1};

// Frame times wrap around; what matters is the signed distance between two of them.
std::int64_t FramesFrom(jack_nframes_t from, jack_nframes_t to) {
    return static_cast<std::int32_t>(to - from);
}

} // namespace

JackOutputDevice::JackOutputDevice(JackClient& client, service::CallbackTarget target)
    : client_(client), target_(target) {}

std::unique_ptr<JackOutputDevice> JackOutputDevice::Open(JackClient& client,
                                                         const std::string& destination,
                                                         const std::string& portName,
                                                         service::CallbackTarget target,
                                                         MMRESULT& result) {
    result = MIDIERR_NODEVICE;
    if (!client.Connect()) {
        return nullptr;
    }
    jack_client_t* raw = client.Raw();
    if (jack_port_by_name(raw, destination.c_str()) == nullptr) {
        return nullptr; // gone since it was listed
    }
    auto device = std::unique_ptr<JackOutputDevice>(new JackOutputDevice(client, target));
    device->port_ = client.RegisterPort(portName, JackPortIsOutput);
    if (device->port_ == nullptr) {
        result = client.Gone() ? MIDIERR_NODEVICE : MMSYSERR_ALLOCATED;
        return nullptr;
    }
    device->portName_ = jack_port_name(device->port_);
    // Connections are counted from the server's notifications, from before the first one.
    client.AddObserver(*device);
    device->observing_ = true;
    if (!client.ConnectPorts(device->portName_, destination) || !client.AddProcessor(*device) ||
        !device->AwaitConnection()) {
        return nullptr; // the destructor unregisters the port
    }
    device->processing_ = true;
    device->reporter_ = std::thread([d = device.get()] { d->Report(); });
    // The connection joins the graph at a later cycle; a message written before would go
    // nowhere.
    if (!client.WaitCycles(2)) {
        return nullptr;
    }
    result = MMSYSERR_NOERROR;
    return device;
}

JackOutputDevice::~JackOutputDevice() {
    if (processing_) {
        client_.RemoveProcessor(*this);
    }
    if (observing_) {
        client_.RemoveObserver(*this);
    }
    if (reporter_.joinable()) {
        stop_.store(true);
        wake_.release();
        reporter_.join();
    }
    // A server that went away or answers nothing is not asked.
    client_.UnregisterPort(port_);
}

MMRESULT JackOutputDevice::Prepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    service::MarkPrepared(header);
    return MMSYSERR_NOERROR;
}

MMRESULT JackOutputDevice::Unprepare(MIDIHDR& header) {
    std::lock_guard lock(mutex_);
    return service::Unprepare(header);
}

bool JackOutputDevice::HasPending() const {
    std::lock_guard lock(mutex_);
    return pending_ > 0;
}

const std::uint8_t* JackOutputDevice::DataOf(const Outgoing& outgoing) {
    return outgoing.header != nullptr ? outgoing.header->lpData : outgoing.bytes.data();
}

MMRESULT JackOutputDevice::Enqueue(Outgoing outgoing) {
    if (client_.Gone()) {
        return MIDIERR_NODEVICE;
    }
    outgoing.ticket = nextTicket_++;
    if (inRun_ && outgoing.header != nullptr) {
        outgoing.paced = true;
        outgoing.chained = runStarted_;
        outgoing.pauseFrames = runPauseFrames_;
    }
    outgoing.pauseFrames = std::max(outgoing.pauseFrames, nextPauseFrames_);
    if (!outgoing_.Push(outgoing)) {
        return MIDIERR_NOTREADY;
    }
    if (outgoing.paced) {
        runStarted_ = true;
    }
    nextPauseFrames_ = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT JackOutputDevice::Queue(MIDIHDR& header) {
    {
        std::lock_guard lock(mutex_);
        if (const MMRESULT checked = service::CheckQueueable(header); checked != MMSYSERR_NOERROR) {
            return checked;
        }
        service::MarkQueued(header);
        header.dwResult = MMSYSERR_NOERROR;
        ++pending_;
        ++unreported_;
    }
    Outgoing outgoing;
    outgoing.header = &header;
    outgoing.size = header.dwBufferLength;
    const MMRESULT result = Enqueue(outgoing);
    if (result != MMSYSERR_NOERROR) {
        std::lock_guard lock(mutex_);
        service::MarkReturned(header);
        --pending_;
        --unreported_;
    }
    return result;
}

MMRESULT JackOutputDevice::Send(std::span<const std::uint8_t> bytes) {
    Outgoing outgoing;
    std::copy(bytes.begin(), bytes.end(), outgoing.bytes.begin());
    outgoing.size = static_cast<std::uint32_t>(bytes.size());
    const std::uint64_t ticket = nextTicket_;
    if (const MMRESULT result = Enqueue(outgoing); result != MMSYSERR_NOERROR) {
        return result;
    }
    std::unique_lock lock(mutex_);
    const bool judged =
        judged_.wait_for(lock, kWireWait, [&] { return shortResults_.contains(ticket); });
    if (!judged) {
        return MIDIERR_WIRETIMEOUT;
    }
    const MMRESULT result = shortResults_[ticket];
    shortResults_.erase(ticket);
    return result;
}

MMRESULT JackOutputDevice::Pause(std::uint32_t microseconds, MIDIPACE* pace) {
    if (pace == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const auto rate = static_cast<double>(client_.SampleRate());
    // One frame more than the pause: a receiver measuring whole frames sees at least the pause.
    const auto frames =
        static_cast<jack_nframes_t>(std::ceil(rate * static_cast<double>(microseconds) / 1e6)) + 1;
    switch (pace->mode) {
    case MIDIPACE::Mode::BeginRun:
        inRun_ = true;
        runStarted_ = false;
        runPauseFrames_ = frames;
        return MMSYSERR_NOERROR;
    case MIDIPACE::Mode::EndRun:
        inRun_ = false;
        return MMSYSERR_NOERROR;
    case MIDIPACE::Mode::AfterLast:
        break;
    }
    {
        // The pause counts from the moment the last message left, known once it is judged.
        std::unique_lock lock(mutex_);
        if (!judged_.wait_for(lock, kWireWait, [&] { return unreported_ == 0; })) {
            return MIDIERR_WIRETIMEOUT;
        }
    }
    if (!judgedAny_.load()) {
        return MMSYSERR_NOTSUPPORTED; // nothing sent yet: the caller's clock serves
    }
    // The device holds the next message until that frame, so it may be handed over at once: the
    // earlier it is queued, the surer it is there when the cycle that holds the frame begins (a
    // caller woken late by a busy machine would otherwise stretch the gap).
    nextPauseFrames_ = frames;
    pace->lead = std::chrono::microseconds(microseconds);
    if (!leftKnown_.load()) {
        // None of those sent surely left: the pause counts from now (their failure is raised
        // from their done reports).
        pace->left = Clock::now();
        pace->lead = std::chrono::microseconds(0);
        return MMSYSERR_NOERROR;
    }
    pace->left = client_.TimeOfFrame(lastLeft_.load());
    return MMSYSERR_NOERROR;
}

bool JackOutputDevice::TryTake() noexcept {
    return !taken_.exchange(true, std::memory_order_acquire);
}

void JackOutputDevice::Release() noexcept {
    taken_.store(false, std::memory_order_release);
}

bool JackOutputDevice::RoomForVerdict() const noexcept {
    return verdicts_.Size() + inCycleCount_ < decltype(verdicts_)::Capacity();
}

void JackOutputDevice::Reject(const Outgoing& outgoing, jack_nframes_t at,
                              MMRESULT result) noexcept {
    // Room was made sure of before.
    static_cast<void>(verdicts_.Push({outgoing.header, outgoing.ticket, at, result}));
    runBroken_ = true;
}

std::optional<std::int64_t> JackOutputDevice::PlaceInCycle(const Outgoing& next,
                                                           const JackCycle& cycle,
                                                           std::int64_t earliest) const noexcept {
    std::int64_t at = earliest;
    // The frame of the message before it counts only while it lies before this cycle's end;
    // past that the frame time wrapped around since (half a day at 48 kHz): long ago.
    if (next.pauseFrames > 0 && wroteBefore_ &&
        FramesFrom(lastWritten_, cycle.start + cycle.frames) > 0) {
        const std::int64_t offset = FramesFrom(cycle.start, lastWritten_ + next.pauseFrames);
        if (offset >= static_cast<std::int64_t>(cycle.frames)) {
            return std::nullopt; // a later cycle's
        }
        at = std::max(at, offset);
    }
    return at;
}

void JackOutputDevice::Process(const JackCycle& cycle) noexcept {
    if (!TryTake()) {
        return; // the reporter is failing what waits; the next cycle goes on
    }
    void* buffer = jack_port_get_buffer(port_, cycle.frames);
    const bool connected = connections_.load() > 0 && buffer != nullptr;
    bool rejected = false;
    std::int64_t earliest = 0; // a cycle's events go in the order of their frames
    bool wroteInCycle = false;
    while (Outgoing* next = outgoing_.Front()) {
        // Every message taken is judged: its judgement has a place before it is taken.
        if (inCycleCount_ == inCycle_.size() || !RoomForVerdict()) {
            break;
        }
        if (!connected) {
            Reject(*next, cycle.start, MIDIERR_NODEVICE);
            outgoing_.Pop();
            rejected = true;
            continue;
        }
        if (next->paced) {
            if (!next->chained) {
                runBroken_ = false; // a run begins
            } else if (runBroken_) {
                Reject(*next, cycle.start, MIDIERR_NOTSENT);
                outgoing_.Pop();
                rejected = true;
                continue;
            }
            if (wroteInCycle) {
                break; // one message of a run a cycle
            }
        }
        const std::optional<std::int64_t> at = PlaceInCycle(*next, cycle, earliest);
        if (!at) {
            break;
        }
        const auto offset = static_cast<jack_nframes_t>(*at);
        if (jack_midi_event_write(buffer, offset, DataOf(*next), next->size) != 0) {
            break; // the port's buffer is full: the next cycle takes it
        }
        const jack_nframes_t left = cycle.start + offset;
        inCycle_[inCycleCount_++] = {next->header, next->ticket, left, MMSYSERR_NOERROR};
        wroteBefore_ = true;
        lastWritten_ = left;
        earliest = *at;
        wroteInCycle = true;
        outgoing_.Pop();
    }
    Release();
    if (rejected) {
        wake_.release();
    }
}

void JackOutputDevice::Ended(const JackCycle& /*cycle*/, bool inTime) noexcept {
    if (inCycleCount_ == 0) {
        return;
    }
    for (std::size_t i = 0; i < inCycleCount_; ++i) {
        Verdict verdict = inCycle_[i];
        if (!inTime) {
            verdict.result = MIDIERR_UNCONFIRMED;
            runBroken_ = true;
        }
        static_cast<void>(verdicts_.Push(verdict)); // room was made sure of before writing
    }
    inCycleCount_ = 0;
    wake_.release();
}

bool JackOutputDevice::AwaitConnection() {
    std::unique_lock lock(connectionsMutex_);
    return connectionsChanged_.wait_for(lock, JackClient::kAnswerWait,
                                        [&] { return connections_.load() > 0; });
}

void JackOutputDevice::PortsConnected(const std::string& from, const std::string& to,
                                      bool connected) {
    if (from != portName_ && to != portName_) {
        return;
    }
    const std::string& peer = from == portName_ ? to : from;
    UpdatePeers([&](std::map<std::string, int>& peers) {
        if (connected) {
            ++peers[peer];
            return;
        }
        auto found = peers.find(peer);
        // A port on its way out may have no name left to tell.
        if (found == peers.end()) {
            found = peers.begin();
        }
        if (found != peers.end() && --found->second <= 0) {
            peers.erase(found);
        }
    });
}

// PipeWire tells of no disconnection where one end is already gone: a peer that goes away
// takes its connections with it.
void JackOutputDevice::PortRegistered(const std::string& port, bool registered) {
    if (!registered) {
        UpdatePeers([&](std::map<std::string, int>& peers) { peers.erase(port); });
    }
}

void JackOutputDevice::ClientRegistered(const std::string& client, bool registered) {
    if (!registered) {
        const std::string prefix = client + ":";
        UpdatePeers([&](std::map<std::string, int>& peers) {
            std::erase_if(peers,
                          [&](const auto& peer) { return peer.first.rfind(prefix, 0) == 0; });
        });
    }
}

void JackOutputDevice::ServerGone() {
    UpdatePeers([](std::map<std::string, int>& peers) { peers.clear(); });
}

template <typename Change> void JackOutputDevice::UpdatePeers(Change&& change) {
    {
        std::lock_guard lock(connectionsMutex_);
        change(peers_);
        int count = 0;
        for (const auto& peer : peers_) {
            count += peer.second;
        }
        connections_.store(count);
    }
    connectionsChanged_.notify_all();
}

void JackOutputDevice::Judged(const Verdict& verdict) {
    const MMRESULT result = verdict.result;
    if (verdict.header != nullptr) {
        judgedAny_.store(true);
    }
    if (result == MMSYSERR_NOERROR && verdict.header != nullptr) {
        lastLeft_.store(verdict.left);
        leftKnown_.store(true);
    }
    if (verdict.header == nullptr) {
        {
            std::lock_guard lock(mutex_);
            shortResults_[verdict.ticket] = result;
        }
        judged_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        verdict.header->dwResult = result;
        service::MarkDone(*verdict.header);
        --pending_;
    }
    target_(MOM_DONE, reinterpret_cast<std::uintptr_t>(verdict.header));
    // Counted out only once reported, so a pause that waits for it finds the report posted.
    {
        std::lock_guard lock(mutex_);
        --unreported_;
    }
    judged_.notify_all();
}

bool JackOutputDevice::FailWaiting(MMRESULT result) {
    if (!TryTake()) {
        return false;
    }
    while (Outgoing* next = outgoing_.Front()) {
        const Outgoing failed = *next;
        outgoing_.Pop();
        Judged({failed.header, failed.ticket, 0, result});
    }
    Release();
    return true;
}

void JackOutputDevice::Report() {
    std::uint64_t cycles = client_.Cycles();
    Clock::time_point lastCycle = Clock::now();
    for (;;) {
        static_cast<void>(wake_.try_acquire_for(kIdleWake));
        while (Verdict* verdict = verdicts_.Front()) {
            const Verdict copy = *verdict;
            verdicts_.Pop();
            Judged(copy);
        }
        if (stop_.load()) {
            break;
        }
        // A server that went away or runs no cycles any more sends nothing that waits. (While a
        // cycle holds the queue, cycles run: nothing to fail.)
        const Clock::time_point now = Clock::now();
        if (const std::uint64_t seen = client_.Cycles(); seen != cycles) {
            cycles = seen;
            lastCycle = now;
        }
        if (client_.Gone() || now - lastCycle > JackClient::kCycleWait) {
            static_cast<void>(FailWaiting(MIDIERR_NODEVICE));
        }
    }
    // Closing: the process thread runs this device no more, but a cycle that outlasted the wait
    // for it may still hold the queue for a moment. What is still queued never leaves.
    const Clock::time_point deadline = Clock::now() + JackClient::kCycleWait;
    while (!FailWaiting(MIDIERR_NODEVICE) && Clock::now() < deadline) {
        std::this_thread::sleep_for(kTakeAgain);
    }
}

} // namespace zelton::midi::jack
