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
    if (!client.ConnectPorts(jack_port_name(device->port_), destination) ||
        !client.AddProcessor(*device)) {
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
    if (paced_) {
        outgoing.paced = true;
        outgoing.notBefore = pacedFrom_;
        paced_ = false;
    }
    if (!outgoing_.Push(outgoing)) {
        return MIDIERR_NOTREADY;
    }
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
    {
        // The pause counts from the moment the last message left, known once it is judged.
        std::unique_lock lock(mutex_);
        if (!judged_.wait_for(lock, kWireWait, [&] { return unreported_ == 0; })) {
            return MIDIERR_WIRETIMEOUT;
        }
    }
    if (!leftKnown_.load()) {
        if (!judgedAny_.load()) {
            return MMSYSERR_NOTSUPPORTED; // nothing sent yet: the caller's clock serves
        }
        // None of those sent surely left: the pause counts from now (their failure is raised
        // from their done reports).
        pace->left = Clock::now();
        pace->lead = std::chrono::microseconds(0);
        return MMSYSERR_NOERROR;
    }
    const jack_nframes_t left = lastLeft_.load();
    const auto rate = static_cast<double>(client_.SampleRate());
    // One frame more than the pause: a receiver measuring whole frames sees at least the pause.
    const auto frames =
        static_cast<jack_nframes_t>(std::ceil(rate * static_cast<double>(microseconds) / 1e6)) + 1;
    paced_ = true;
    pacedFrom_ = left + frames;
    pace->left = client_.TimeOfFrame(left);
    // The device holds the next message until that frame, so it may be handed over at once: the
    // earlier it is queued, the surer it is there when the cycle that holds the frame begins (a
    // caller woken late by a busy machine would otherwise stretch the gap).
    pace->lead = std::chrono::microseconds(microseconds);
    return MMSYSERR_NOERROR;
}

bool JackOutputDevice::TryTake() noexcept {
    return !taken_.exchange(true, std::memory_order_acquire);
}

void JackOutputDevice::Release() noexcept {
    taken_.store(false, std::memory_order_release);
}

void JackOutputDevice::Process(const JackCycle& cycle) noexcept {
    void* buffer = jack_port_get_buffer(port_, cycle.frames);
    jack_midi_clear_buffer(buffer);
    if (!TryTake()) {
        return; // the reporter is failing what waits; the next cycle goes on
    }
    bool told = false;
    // What was written in the last cycle went out when that cycle ended in time; otherwise a
    // reader may have missed it.
    for (std::size_t i = 0; i < inCycleCount_; ++i) {
        Written written = inCycle_[i];
        if (!cycle.previousInTime) {
            written.result = MIDIERR_UNCONFIRMED;
        }
        if (judgedRing_.Push(written)) {
            told = true;
        }
    }
    inCycleCount_ = 0;
    const bool connected = jack_port_connected(port_) > 0;
    std::int64_t at = 0;
    while (Outgoing* next = outgoing_.Front()) {
        if (inCycleCount_ == inCycle_.size() || judgedRing_.Full()) {
            break;
        }
        if (!connected) {
            Written failed{next->header, next->ticket, cycle.start, MIDIERR_NODEVICE};
            static_cast<void>(judgedRing_.Push(failed));
            told = true;
            outgoing_.Pop();
            continue;
        }
        if (next->paced) {
            const std::int64_t offset = FramesFrom(cycle.start, next->notBefore);
            if (offset >= static_cast<std::int64_t>(cycle.frames)) {
                break; // a later cycle's
            }
            at = std::max(at, offset);
        }
        if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(at), DataOf(*next),
                                  next->size) != 0) {
            break; // the port's buffer is full: the next cycle takes it
        }
        inCycle_[inCycleCount_++] = {next->header, next->ticket,
                                     cycle.start + static_cast<jack_nframes_t>(at),
                                     MMSYSERR_NOERROR};
        outgoing_.Pop();
    }
    Release();
    if (told) {
        wake_.release();
    }
}

void JackOutputDevice::Judged(const Written& written) {
    const MMRESULT result = written.result;
    if (written.header != nullptr) {
        judgedAny_.store(true);
    }
    if (result == MMSYSERR_NOERROR && written.header != nullptr) {
        lastLeft_.store(written.left);
        leftKnown_.store(true);
    }
    if (written.header == nullptr) {
        {
            std::lock_guard lock(mutex_);
            shortResults_[written.ticket] = result;
        }
        judged_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        written.header->dwResult = result;
        service::MarkDone(*written.header);
        --pending_;
    }
    target_(MOM_DONE, reinterpret_cast<std::uintptr_t>(written.header));
    // Counted out only once reported, so a pause that waits for it finds the report posted.
    {
        std::lock_guard lock(mutex_);
        --unreported_;
    }
    judged_.notify_all();
}

void JackOutputDevice::FailWaiting(MMRESULT result) {
    while (!TryTake()) {
        std::this_thread::yield();
    }
    for (std::size_t i = 0; i < inCycleCount_; ++i) {
        Written written = inCycle_[i];
        written.result = MIDIERR_UNCONFIRMED;
        Judged(written);
    }
    inCycleCount_ = 0;
    while (Outgoing* next = outgoing_.Front()) {
        const Outgoing failed = *next;
        outgoing_.Pop();
        Judged({failed.header, failed.ticket, 0, result});
    }
    Release();
}

void JackOutputDevice::Report() {
    std::uint64_t cycles = client_.Cycles();
    Clock::time_point lastCycle = Clock::now();
    for (;;) {
        static_cast<void>(wake_.try_acquire_for(kIdleWake));
        while (Written* written = judgedRing_.Front()) {
            const Written copy = *written;
            judgedRing_.Pop();
            Judged(copy);
        }
        if (stop_.load()) {
            break;
        }
        // A server that went away or runs no cycles any more sends nothing that waits.
        const Clock::time_point now = Clock::now();
        if (const std::uint64_t seen = client_.Cycles(); seen != cycles) {
            cycles = seen;
            lastCycle = now;
        }
        if (client_.Gone() || now - lastCycle > JackClient::kCycleWait) {
            FailWaiting(MIDIERR_NODEVICE);
        }
    }
    // Closing: what is still queued never leaves.
    FailWaiting(MIDIERR_NODEVICE);
}

} // namespace zelton::midi::jack
