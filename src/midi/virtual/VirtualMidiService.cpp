/*
 * Keeps the virtual service's state apart from its MIDI calls: devices with a listing order that
 * plugging changes, a captured wire per output, injected wire failures and stalls, long-message
 * done reports that a test can hold, release or give a result, and input bytes injected through a
 * worker thread. mutex_ guards the devices and the open-handle maps. wireMutex_ with wireChanged_
 * guards the wires, stalled_ and wireFailure_. doneMutex_ guards the done-report state, and
 * watchMutex_ the watcher. Locks nest as mutex_ then wireMutex_ then doneMutex_. Jobs posted to
 * the worker run under deliveryMutex_, which open and close also take.
 */
#include "midi/virtual/VirtualMidiService.h"

#include "midi/service/InputEndpoint.h"
#include "midi/service/LongMessageQueue.h"
#include "protocol/ShortMessage.h"

#include <utility>

namespace zelton::midi {

namespace {

std::uintptr_t Address(const MIDIHDR* header) {
    return reinterpret_cast<std::uintptr_t>(header);
}

} // namespace

// The worker is given deliveryMutex_, so open and close wait for any job it is running.
VirtualMidiService::VirtualMidiService()
    : worker_(std::make_unique<VirtualWorker>(deliveryMutex_)) {}

VirtualMidiService::~VirtualMidiService() {
    {
        // With closing_ set, QueueReportLocked queues no more reports, and the held ones are
        // dropped rather than posted.
        std::lock_guard done(doneMutex_);
        closing_ = true;
        held_.clear();
    }
    // Releases a queue thread that may be waiting in PutOnWireUnlocked for a stall to end.
    StallWire(false);
    // The jobs still posted refer to the devices' queues, which go after them.
    worker_.reset();
    openOutputs_.clear();
    openInputs_.clear();
}

// --- devices ---

int VirtualMidiService::AddOutputDevice(std::string name, DeviceOptions options) {
    // The wire is added under wireMutex_ inside mutex_, so wires_ and outputs_ grow together and
    // share indices. The returned number is that index; its listing position starts out last.
    std::lock_guard lock(mutex_);
    {
        std::lock_guard wire(wireMutex_);
        wires_.emplace_back();
    }
    outputs_.push_back(Device{std::move(name), options, 0, 0, true});
    const int device = static_cast<int>(outputs_.size()) - 1;
    outputOrder_.push_back(device);
    return device;
}

int VirtualMidiService::AddInputDevice(std::string name, DeviceOptions options) {
    // The returned number is the index in inputs_, which is also appended to inputOrder_.
    std::lock_guard lock(mutex_);
    inputs_.push_back(Device{std::move(name), options, 0, 0, true});
    const int device = static_cast<int>(inputs_.size()) - 1;
    inputOrder_.push_back(device);
    return device;
}

void VirtualMidiService::UnplugOutputDevice(int outputDevice) {
    Plug(outputs_, outputOrder_, outputDevice, false);
}

void VirtualMidiService::PlugOutputDevice(int outputDevice) {
    Plug(outputs_, outputOrder_, outputDevice, true);
}

void VirtualMidiService::UnplugInputDevice(int inputDevice) {
    Plug(inputs_, inputOrder_, inputDevice, false);
}

void VirtualMidiService::PlugInputDevice(int inputDevice) {
    Plug(inputs_, inputOrder_, inputDevice, true);
}

// Does nothing when the device is already in the asked state, and then the watcher is not told.
// Unplugging removes the device from the listing, so later ids move down: with order [0, 1, 2],
// unplugging 1 makes id 1 refer to device 2. Open handles are kept.
void VirtualMidiService::Plug(std::vector<Device>& devices, std::vector<int>& order, int device,
                              bool present) {
    {
        std::lock_guard lock(mutex_);
        Device& plugged = devices.at(static_cast<std::size_t>(device));
        if (plugged.present == present) {
            return;
        }
        plugged.present = present;
        std::erase(order, device);
        if (present) {
            order.push_back(device); // a device plugged again is listed last, as the system does
        }
    }
    // Told on a thread of the service, as a real system tells it.
    worker_->Post([this] {
        // watchMutex_ keeps WatchDevices from replacing the watcher while it runs. With no watcher
        // set, the change goes untold.
        std::lock_guard watch(watchMutex_);
        if (watcher_) {
            watcher_();
        }
    });
}

// Replaces any earlier watcher. Passing an empty function stops the reports.
bool VirtualMidiService::WatchDevices(std::function<void()> changed) {
    std::lock_guard watch(watchMutex_);
    watcher_ = std::move(changed);
    return true;
}

bool VirtualMidiService::IsOutputOpen(int outputDevice) const {
    std::lock_guard lock(mutex_);
    return outputs_.at(static_cast<std::size_t>(outputDevice)).openHandle != 0;
}

bool VirtualMidiService::IsInputOpen(int inputDevice) const {
    std::lock_guard lock(mutex_);
    return inputs_.at(static_cast<std::size_t>(inputDevice)).openHandle != 0;
}

bool VirtualMidiService::IsInputStarted(int inputDevice) const {
    std::lock_guard lock(mutex_);
    // The device's openHandle is looked up among the open inputs. A device whose handle matches
    // none reads as not started.
    const std::uintptr_t handle = inputs_.at(static_cast<std::size_t>(inputDevice)).openHandle;
    const auto open = openInputs_.find(handle);
    return open != openInputs_.end() && open->second.started;
}

std::size_t VirtualMidiService::QueuedInputBuffers(int inputDevice) const {
    std::lock_guard lock(mutex_);
    const std::uintptr_t handle = inputs_.at(static_cast<std::size_t>(inputDevice)).openHandle;
    const auto open = openInputs_.find(handle);
    // Gives 0 when the device is not open.
    return open == openInputs_.end() ? 0 : open->second.endpoint->Buffers().Size();
}

// --- failures and records ---

void VirtualMidiService::FailCall(Call call, MMRESULT result, int skip, int times) {
    // Applies to the named call only. The count and dropped-input queries never ask for failures.
    recorder_.Fail(call, InjectedFailure{result, skip, times});
}

// Used only by PutOnWireUnlocked, so only long messages can fail on the wire. It replaces any
// earlier wire failure.
void VirtualMidiService::FailOnWire(MMRESULT result, int skip, int times) {
    std::lock_guard wire(wireMutex_);
    wireFailure_ = InjectedFailure{result, skip, times};
}

void VirtualMidiService::StallWire(bool stalled) {
    {
        std::lock_guard wire(wireMutex_);
        stalled_ = stalled;
    }
    // Notified after the lock is released. Waiters in PutOnWireUnlocked re-check stalled_, and
    // WaitForWire re-checks its count.
    wireChanged_.notify_all();
}

void VirtualMidiService::ClearFailures() {
    recorder_.ClearFailures();
    std::lock_guard wire(wireMutex_);
    // The wire failure becomes one with no error code and a times of 0.
    wireFailure_ = InjectedFailure{MMSYSERR_NOERROR, 0, 0};
}

// Calls, CallSequence, CountCalls and ClearCalls hand over to the recorder, which takes its own
// lock.
std::vector<VirtualMidiService::CallRecord> VirtualMidiService::Calls() const {
    return recorder_.Calls();
}

std::vector<VirtualMidiService::Call> VirtualMidiService::CallSequence() const {
    return recorder_.Sequence();
}

std::size_t VirtualMidiService::CountCalls(Call call) const {
    return recorder_.Count(call);
}

void VirtualMidiService::ClearCalls() {
    recorder_.Clear();
}

// --- wire ---

std::vector<VirtualMidiService::WireMessage> VirtualMidiService::Wire(int outputDevice) const {
    // Returns a copy taken under the lock, so the caller's vector no longer changes.
    std::lock_guard wire(wireMutex_);
    return wires_.at(static_cast<std::size_t>(outputDevice));
}

std::vector<std::vector<std::uint8_t>> VirtualMidiService::WireMessages(int outputDevice) const {
    std::vector<std::vector<std::uint8_t>> messages;
    // Moving the bytes is fine here because Wire returned a copy. The times are dropped.
    for (WireMessage& message : Wire(outputDevice)) {
        messages.push_back(std::move(message.bytes));
    }
    return messages;
}

bool VirtualMidiService::WaitForWire(int outputDevice, std::size_t count,
                                     std::chrono::milliseconds timeout) const {
    std::unique_lock wire(wireMutex_);
    // The count is the total on the device's wire since it was last cleared, not the messages
    // added since the call. Returns false if the timeout passes first.
    return wireChanged_.wait_for(wire, timeout, [&] {
        return wires_.at(static_cast<std::size_t>(outputDevice)).size() >= count;
    });
}

void VirtualMidiService::ClearWire(int outputDevice) {
    std::lock_guard wire(wireMutex_);
    // The wire is emptied but stays in place, so the device's index remains valid.
    wires_.at(static_cast<std::size_t>(outputDevice)).clear();
}

// Runs on a queue's thread. It waits while the wire is stalled, and an injected wire failure
// returns before any bytes are written or a report is queued. On success, the whole buffer length
// is appended and the done report is queued under doneMutex_, nested in wireMutex_. The header is
// put into reported_ so that ReportDoneUnlocked does not queue a second report for it.
MMRESULT VirtualMidiService::PutOnWireUnlocked(service::LongMessageQueue& queue, int device,
                                               service::CallbackTarget target, MIDIHDR& header) {
    {
        std::unique_lock wire(wireMutex_);
        wireChanged_.wait(wire, [this] { return !stalled_; });
        if (const auto failure = wireFailure_.Take()) {
            return *failure;
        }
        wires_.at(static_cast<std::size_t>(device))
            .push_back(
                WireMessage{{header.lpData, header.lpData + header.dwBufferLength}, Clock::now()});
        std::lock_guard done(doneMutex_);
        QueueReportLocked(queue, target, header);
        reported_.insert(&header);
    }
    wireChanged_.notify_all();
    return MMSYSERR_NOERROR;
}

// --- done reports ---

void VirtualMidiService::QueueReportLocked(service::LongMessageQueue& queue,
                                           service::CallbackTarget target, MIDIHDR& header) {
    if (closing_) {
        return;
    }
    const MMRESULT result = std::exchange(nextDoneResult_, MMSYSERR_NOERROR);
    auto report = [this, &queue, target, &header, result] {
        header.dwResult = result;
        queue.Complete(header);
        target(MOM_DONE, Address(&header));
        std::lock_guard done(doneMutex_);
        ++doneDelivered_;
    };
    if (holdDone_) {
        held_.push_back(std::move(report));
    } else {
        worker_->Post(std::move(report));
    }
}

void VirtualMidiService::ReportDoneUnlocked(service::LongMessageQueue& queue,
                                            service::CallbackTarget target, MIDIHDR& header) {
    {
        // A header still in reported_ already had its report queued by PutOnWireUnlocked. Erasing
        // it leaves the set ready for the header's next use.
        std::lock_guard done(doneMutex_);
        // A message that failed late, with nobody waiting, is handed back as done all the same.
        if (reported_.erase(&header) == 0) {
            QueueReportLocked(queue, target, header);
        }
    }
    // Balances the Started in midiOutLongMsg, whether or not this call queued the report.
    worker_->Finished(); // the message's way to the wire is over
}

void VirtualMidiService::HoldDoneReports(bool hold) {
    std::lock_guard done(doneMutex_);
    // Affects only reports queued after the change. Turning holding off does not release those
    // already held.
    holdDone_ = hold;
}

std::size_t VirtualMidiService::HeldDoneReports() const {
    std::lock_guard done(doneMutex_);
    return held_.size();
}

// Releases the oldest held reports first, in the order they were queued. A count of 0 releases
// none, and a count above the number held releases all.
void VirtualMidiService::ReleaseDoneReports(std::size_t count) {
    std::lock_guard done(doneMutex_);
    std::size_t released = 0;
    while (released < count && released < held_.size()) {
        worker_->Post(std::move(held_[released]));
        ++released;
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(released));
}

void VirtualMidiService::ReportNextDoneAs(MMRESULT result) {
    std::lock_guard done(doneMutex_);
    // The result is taken when the next report is queued, not when it is delivered, whichever
    // header that report belongs to.
    nextDoneResult_ = result;
}

std::size_t VirtualMidiService::DoneReportsDelivered() const {
    std::lock_guard done(doneMutex_);
    return doneDelivered_;
}

// --- input ---

void VirtualMidiService::InjectBytes(int inputDevice, std::vector<std::uint8_t> bytes,
                                     std::optional<std::uint32_t> timestamp) {
    // Returns at once. Deliveries run on the worker in the order they were posted, and WaitIdle
    // waits for them.
    worker_->Post([this, inputDevice, bytes = std::move(bytes), timestamp] {
        DeliverUnlocked(inputDevice, bytes, timestamp);
    });
}

void VirtualMidiService::InjectShort(int inputDevice, std::uint8_t status, std::uint8_t data1,
                                     std::uint8_t data2, std::optional<std::uint32_t> timestamp) {
    const service::ShortMessageBytes wire =
        service::WireBytesOf(protocol::PackShortMessage(status, data1, data2));
    // std::max sends at least the first byte even when WireBytesOf gives a length of 0, so the
    // endpoint still sees the status byte.
    InjectBytes(inputDevice,
                std::vector<std::uint8_t>(
                    wire.bytes.begin(),
                    wire.bytes.begin() +
                        static_cast<std::ptrdiff_t>(std::max<std::size_t>(wire.length, 1))),
                timestamp);
}

void VirtualMidiService::InjectSysex(int inputDevice, std::vector<std::uint8_t> bytes,
                                     std::optional<std::uint32_t> timestamp) {
    // Sysex takes the same path as any bytes. The endpoint's Stream framing splits the messages.
    InjectBytes(inputDevice, std::move(bytes), timestamp);
}

std::size_t VirtualMidiService::DroppedInput(int inputDevice) const {
    std::lock_guard lock(mutex_);
    // One count per delivery dropped whole, because the device was closed or not started, and one
    // per delivery in which the endpoint dropped sysex bytes.
    return inputs_.at(static_cast<std::size_t>(inputDevice)).dropped;
}

bool VirtualMidiService::WaitIdle(std::chrono::milliseconds timeout) const {
    return worker_->WaitIdle(timeout);
}

std::uint32_t VirtualMidiService::InputTime(const OpenInput& open,
                                            const std::optional<std::uint32_t>& given) {
    // A timestamp given by the test wins. Otherwise the time is milliseconds since midiInStart: a
    // start at T and a delivery at T+250 ms gives 250.
    if (given) {
        return *given;
    }
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - open.startTime)
            .count());
}

void VirtualMidiService::DeliverUnlocked(int inputDevice, const std::vector<std::uint8_t>& bytes,
                                         std::optional<std::uint32_t> timestamp) {
    std::unique_lock lock(mutex_);
    Device& device = inputs_.at(static_cast<std::size_t>(inputDevice));
    // A closed device has no entry in openInputs_, so the bytes are counted as dropped.
    const OpenInput* open = FindIn(device.openHandle);
    if (open == nullptr || !open->started) {
        ++device.dropped;
        return;
    }
    const std::uint32_t time = InputTime(*open, timestamp);
    service::InputEndpoint& endpoint = *open->endpoint;
    // mutex_ is released before Receive, since the endpoint's callbacks may call back into the
    // service.
    lock.unlock();
    // The device cannot close meanwhile: closing waits for this job (deliveryMutex_).
    const std::uint64_t unheld = endpoint.Dropped().sysexBytes;
    endpoint.Receive(bytes, time);
    // Compares the endpoint's sysex drop total before and after. A delivery whose 12 sysex bytes
    // were dropped adds 1 to the device's count, not 12.
    if (endpoint.Dropped().sysexBytes != unheld) {
        lock.lock();
        ++inputs_.at(static_cast<std::size_t>(inputDevice)).dropped;
    }
}

// Gives null for a handle that was never opened or is closed. Callers hold mutex_.
VirtualMidiService::OpenOutput* VirtualMidiService::FindOut(std::uintptr_t handle) {
    const auto found = openOutputs_.find(handle);
    return found == openOutputs_.end() ? nullptr : &found->second;
}

VirtualMidiService::OpenInput* VirtualMidiService::FindIn(std::uintptr_t handle) {
    const auto found = openInputs_.find(handle);
    return found == openInputs_.end() ? nullptr : &found->second;
}

} // namespace zelton::midi
