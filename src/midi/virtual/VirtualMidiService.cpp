#include "midi/virtual/VirtualMidiService.h"

#include <algorithm>
#include <cstring>

namespace zelton::midi {

namespace {

using Clock = std::chrono::steady_clock;

std::uintptr_t Raw(HMIDIOUT handle) {
    return static_cast<std::uintptr_t>(handle);
}
std::uintptr_t Raw(HMIDIIN handle) {
    return static_cast<std::uintptr_t>(handle);
}
std::uintptr_t Address(const MIDIHDR* header) {
    return reinterpret_cast<std::uintptr_t>(header);
}

void MarkDone(MIDIHDR& header) {
    header.dwFlags = (header.dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
}

bool IsQueryCall(VirtualMidiService::Call call) {
    using Call = VirtualMidiService::Call;
    switch (call) {
    case Call::OutGetNumDevs:
    case Call::OutGetDevCaps:
    case Call::OutGetErrorText:
    case Call::InGetNumDevs:
    case Call::InGetDevCaps:
    case Call::InGetErrorText:
        return true;
    default:
        return false;
    }
}

} // namespace

VirtualMidiService::VirtualMidiService() : thread_([this] { Run(); }) {}

VirtualMidiService::~VirtualMidiService() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    workReady_.notify_all();
    thread_.join();
}

// --- devices ---

int VirtualMidiService::AddOutputDevice(std::string name, DeviceOptions options) {
    std::lock_guard lock(mutex_);
    outputs_.push_back(Device{std::move(name), options, 0, {}, 0});
    return static_cast<int>(outputs_.size()) - 1;
}

int VirtualMidiService::AddInputDevice(std::string name, DeviceOptions options) {
    std::lock_guard lock(mutex_);
    inputs_.push_back(Device{std::move(name), options, 0, {}, 0});
    return static_cast<int>(inputs_.size()) - 1;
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
    const std::uintptr_t handle = inputs_.at(static_cast<std::size_t>(inputDevice)).openHandle;
    const auto open = openInputs_.find(handle);
    return open != openInputs_.end() && open->second.started;
}

std::size_t VirtualMidiService::QueuedInputBuffers(int inputDevice) const {
    std::lock_guard lock(mutex_);
    const std::uintptr_t handle = inputs_.at(static_cast<std::size_t>(inputDevice)).openHandle;
    const auto open = openInputs_.find(handle);
    return open == openInputs_.end() ? 0 : open->second.buffers.size();
}

// --- failures and records ---

void VirtualMidiService::FailCall(Call call, MMRESULT result, int skip, int times) {
    std::lock_guard lock(mutex_);
    failures_[call] = Failure{result, skip, times};
}

void VirtualMidiService::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

std::optional<MMRESULT> VirtualMidiService::TakeFailure(Call call) {
    const auto found = failures_.find(call);
    if (found == failures_.end()) {
        return std::nullopt;
    }
    Failure& failure = found->second;
    if (failure.skip > 0) {
        --failure.skip;
        return std::nullopt;
    }
    if (failure.times == 0) {
        return std::nullopt;
    }
    if (failure.times > 0) {
        --failure.times;
    }
    return failure.result;
}

MMRESULT VirtualMidiService::Record(CallRecord record) {
    record.time = Clock::now();
    calls_.push_back(record);
    return record.result;
}

std::vector<VirtualMidiService::CallRecord> VirtualMidiService::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<VirtualMidiService::Call> VirtualMidiService::CallSequence() const {
    std::lock_guard lock(mutex_);
    std::vector<Call> sequence;
    for (const CallRecord& record : calls_) {
        if (!IsQueryCall(record.call)) {
            sequence.push_back(record.call);
        }
    }
    return sequence;
}

std::size_t VirtualMidiService::CountCalls(Call call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [call](const CallRecord& r) { return r.call == call; }));
}

void VirtualMidiService::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// --- wire ---

std::vector<VirtualMidiService::WireMessage> VirtualMidiService::Wire(int outputDevice) const {
    std::lock_guard lock(mutex_);
    return outputs_.at(static_cast<std::size_t>(outputDevice)).wire;
}

std::vector<std::vector<std::uint8_t>> VirtualMidiService::WireMessages(int outputDevice) const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::uint8_t>> messages;
    for (const WireMessage& message : outputs_.at(static_cast<std::size_t>(outputDevice)).wire) {
        messages.push_back(message.bytes);
    }
    return messages;
}

bool VirtualMidiService::WaitForWire(int outputDevice, std::size_t count,
                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    const Device& device = outputs_.at(static_cast<std::size_t>(outputDevice));
    return changed_.wait_for(lock, timeout, [&] { return device.wire.size() >= count; });
}

void VirtualMidiService::ClearWire(int outputDevice) {
    std::lock_guard lock(mutex_);
    outputs_.at(static_cast<std::size_t>(outputDevice)).wire.clear();
}

// --- done reports ---

void VirtualMidiService::HoldDoneReports(bool hold) {
    std::lock_guard lock(mutex_);
    holdDone_ = hold;
}

std::size_t VirtualMidiService::HeldDoneReports() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

void VirtualMidiService::ReleaseDoneReports(std::size_t count) {
    std::lock_guard lock(mutex_);
    while (count > 0 && !held_.empty()) {
        Post(std::move(held_.front()));
        held_.pop_front();
        --count;
    }
}

std::size_t VirtualMidiService::DoneReportsDelivered() const {
    std::lock_guard lock(mutex_);
    return doneDelivered_;
}

// --- input ---

void VirtualMidiService::InjectShort(int inputDevice, std::uint8_t status, std::uint8_t data1,
                                     std::uint8_t data2, std::optional<std::uint32_t> timestamp) {
    Work work;
    work.kind = WorkKind::InputShort;
    work.device = inputDevice;
    work.message = static_cast<std::uint32_t>(status) | static_cast<std::uint32_t>(data1) << 8 |
                   static_cast<std::uint32_t>(data2) << 16;
    work.timestamp = timestamp;
    std::lock_guard lock(mutex_);
    Post(std::move(work));
}

void VirtualMidiService::InjectSysex(int inputDevice, std::vector<std::uint8_t> bytes,
                                     std::optional<std::uint32_t> timestamp) {
    Work work;
    work.kind = WorkKind::InputSysex;
    work.device = inputDevice;
    work.bytes = std::move(bytes);
    work.timestamp = timestamp;
    std::lock_guard lock(mutex_);
    Post(std::move(work));
}

std::size_t VirtualMidiService::DroppedInput(int inputDevice) const {
    std::lock_guard lock(mutex_);
    return inputs_.at(static_cast<std::size_t>(inputDevice)).dropped;
}

bool VirtualMidiService::WaitIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return busy_ == 0; });
}

// --- the service's thread ---

void VirtualMidiService::Post(Work work) {
    work_.push_back(std::move(work));
    ++busy_;
    workReady_.notify_one();
}

void VirtualMidiService::Run() {
    for (;;) {
        Work work;
        {
            std::unique_lock lock(mutex_);
            workReady_.wait(lock, [this] { return stop_ || !work_.empty(); });
            if (work_.empty()) {
                return;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        {
            std::lock_guard delivery(deliveryMutex_);
            Process(work);
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        changed_.notify_all();
    }
}

std::uint32_t VirtualMidiService::InputTime(const OpenDevice& open,
                                            const std::optional<std::uint32_t>& given) const {
    if (given) {
        return *given;
    }
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - open.startTime)
            .count());
}

void VirtualMidiService::Process(Work& work) {
    std::unique_lock lock(mutex_);
    switch (work.kind) {
    case WorkKind::SendLong: {
        OpenDevice* open = FindOut(work.handle);
        if (open == nullptr) {
            ++longOnWire_; // nowhere to go; the sender need not wait for it
            changed_.notify_all();
            return;
        }
        const MIDIHDR& header = *work.header;
        outputs_[static_cast<std::size_t>(open->device)].wire.push_back(
            WireMessage{{header.lpData, header.lpData + header.dwBufferLength}, Clock::now()});
        ++longOnWire_;
        changed_.notify_all();
        work.kind = WorkKind::ReportDone;
        if (holdDone_) {
            held_.push_back(std::move(work));
            return;
        }
        [[fallthrough]];
    }
    case WorkKind::ReportDone: {
        OpenDevice* open = FindOut(work.handle);
        if (open == nullptr) {
            return;
        }
        MarkDone(*work.header);
        --open->pendingLong;
        const MidiCallbackProc callback = open->callback;
        const std::uintptr_t instance = open->instance;
        lock.unlock();
        if (callback != nullptr) {
            callback(work.handle, MOM_DONE, instance, Address(work.header), 0);
        }
        lock.lock();
        ++doneDelivered_;
        return;
    }
    case WorkKind::InputShort: {
        Device& device = inputs_.at(static_cast<std::size_t>(work.device));
        OpenDevice* open = FindIn(device.openHandle);
        if (open == nullptr || !open->started) {
            ++device.dropped;
            return;
        }
        const std::uint32_t time = InputTime(*open, work.timestamp);
        const MidiCallbackProc callback = open->callback;
        const std::uintptr_t instance = open->instance;
        const std::uintptr_t handle = device.openHandle;
        lock.unlock();
        if (callback != nullptr) {
            callback(handle, MIM_DATA, instance, work.message, time);
        }
        return;
    }
    case WorkKind::InputSysex: {
        // A message longer than one buffer continues in the next; without a buffer the rest is
        // lost.
        std::size_t offset = 0;
        while (offset < work.bytes.size()) {
            Device& device = inputs_.at(static_cast<std::size_t>(work.device));
            OpenDevice* open = FindIn(device.openHandle);
            if (open == nullptr || !open->started || open->buffers.empty()) {
                ++device.dropped;
                return;
            }
            MIDIHDR* header = open->buffers.front();
            open->buffers.pop_front();
            const std::size_t length =
                std::min<std::size_t>(work.bytes.size() - offset, header->dwBufferLength);
            std::memcpy(header->lpData, work.bytes.data() + offset, length);
            header->dwBytesRecorded = static_cast<std::uint32_t>(length);
            MarkDone(*header);
            offset += length;
            const std::uint32_t time = InputTime(*open, work.timestamp);
            const MidiCallbackProc callback = open->callback;
            const std::uintptr_t instance = open->instance;
            const std::uintptr_t handle = device.openHandle;
            lock.unlock();
            if (callback != nullptr) {
                callback(handle, MIM_LONGDATA, instance, Address(header), time);
            }
            lock.lock();
        }
        return;
    }
    case WorkKind::ReturnBuffers: {
        OpenDevice* open = FindIn(work.handle);
        std::deque<MIDIHDR*> returned;
        MidiCallbackProc callback = nullptr;
        std::uintptr_t instance = 0;
        std::uint32_t time = 0;
        if (open != nullptr) {
            returned.swap(open->buffers);
            callback = open->callback;
            instance = open->instance;
            time = InputTime(*open, std::nullopt);
            for (MIDIHDR* header : returned) {
                header->dwBytesRecorded = 0;
                MarkDone(*header);
            }
        }
        lock.unlock();
        for (MIDIHDR* header : returned) {
            if (callback != nullptr) {
                callback(work.handle, MIM_LONGDATA, instance, Address(header), time);
            }
        }
        lock.lock();
        ++returnsDone_;
        changed_.notify_all();
        return;
    }
    }
}

// --- MidiService: output ---

VirtualMidiService::OpenDevice* VirtualMidiService::FindOut(std::uintptr_t handle) {
    const auto found = openOutputs_.find(handle);
    return found == openOutputs_.end() ? nullptr : &found->second;
}

VirtualMidiService::OpenDevice* VirtualMidiService::FindIn(std::uintptr_t handle) {
    const auto found = openInputs_.find(handle);
    return found == openInputs_.end() ? nullptr : &found->second;
}

MMRESULT VirtualMidiService::CheckHeader(const MIDIHDR* header, std::uint32_t headerSize) {
    if (header == nullptr || headerSize != sizeof(MIDIHDR) || header->lpData == nullptr ||
        header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

std::uint32_t VirtualMidiService::midiOutGetNumDevs() {
    std::lock_guard lock(mutex_);
    const auto count = static_cast<std::uint32_t>(outputs_.size());
    Record({Call::OutGetNumDevs, MMSYSERR_NOERROR, 0, 0, 0, count, {}});
    return count;
}

MMRESULT VirtualMidiService::midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                                               std::uint32_t capsSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutGetDevCaps, MMSYSERR_NOERROR, deviceId, 0, 0, 0, {}};
    if (const auto failure = TakeFailure(Call::OutGetDevCaps)) {
        record.result = *failure;
    } else if (caps == nullptr || capsSize != sizeof(MIDIOUTCAPS)) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (deviceId == MIDI_MAPPER) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(kMapperName, caps->szPname);
    } else if (deviceId < outputs_.size()) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(outputs_[deviceId].name, caps->szPname);
    } else {
        record.result = MMSYSERR_BADDEVICEID;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId,
                                         MidiCallbackProc callback, std::uintptr_t instance,
                                         std::uint32_t flags) {
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutOpen, MMSYSERR_NOERROR, deviceId, 0, 0, flags, {}};
    // The mapper forwards to the first device.
    const std::uint32_t device = deviceId == MIDI_MAPPER ? 0 : deviceId;
    if (const auto failure = TakeFailure(Call::OutOpen)) {
        record.result = *failure;
    } else if (handle == nullptr) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (flags != CALLBACK_FUNCTION && flags != 0) {
        record.result = MMSYSERR_INVALFLAG;
    } else if (device >= outputs_.size()) {
        record.result = deviceId == MIDI_MAPPER ? MIDIERR_NODEVICE : MMSYSERR_BADDEVICEID;
    } else if (outputs_[device].options.openResult != MMSYSERR_NOERROR) {
        record.result = outputs_[device].options.openResult;
    } else if (outputs_[device].openHandle != 0) {
        record.result = MMSYSERR_ALLOCATED;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return Record(record);
    }
    const std::uintptr_t raw = nextHandle_++;
    OpenDevice open;
    open.device = static_cast<int>(device);
    open.callback = flags == CALLBACK_FUNCTION ? callback : nullptr;
    open.instance = instance;
    openOutputs_.emplace(raw, open);
    outputs_[device].openHandle = raw;
    *handle = HMIDIOUT{raw};
    record.handle = raw;
    Record(record);
    lock.unlock();
    if (open.callback != nullptr) {
        open.callback(raw, MOM_OPEN, instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutShortMsg, MMSYSERR_NOERROR, 0, Raw(handle), 0, message, {}};
    OpenDevice* open = FindOut(Raw(handle));
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    const int length = ShortMessageWireLength(status);
    if (const auto failure = TakeFailure(Call::OutShortMsg)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (length == 0) {
        record.result = MMSYSERR_INVALPARAM;
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < length; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(message >> (8 * i)));
        }
        outputs_[static_cast<std::size_t>(open->device)].wire.push_back(
            WireMessage{std::move(bytes), Clock::now()});
        changed_.notify_all();
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                  std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutPrepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),        headerSize,       {}};
    if (const auto failure = TakeFailure(Call::OutPrepareHeader)) {
        record.result = *failure;
    } else if (FindOut(Raw(handle)) == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else {
        header->dwFlags |= MHDR_PREPARED;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header,
                                            std::uint32_t headerSize) {
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutLongMsg, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),  headerSize,       {}};
    OpenDevice* open = FindOut(Raw(handle));
    if (const auto failure = TakeFailure(Call::OutLongMsg)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else if ((header->dwFlags & MHDR_PREPARED) == 0) {
        record.result = MIDIERR_UNPREPARED;
    } else if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        record.result = MIDIERR_STILLPLAYING;
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        ++open->pendingLong;
        Work work;
        work.kind = WorkKind::SendLong;
        work.handle = Raw(handle);
        work.header = header;
        Post(std::move(work));
        // Back once the bytes are out, as the system service does.
        const std::uint64_t ticket = ++longQueued_;
        Record(record);
        changed_.wait_for(lock, kWireWait, [&] { return longOnWire_ >= ticket; });
        return MMSYSERR_NOERROR;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                    std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutUnprepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),          headerSize,       {}};
    if (const auto failure = TakeFailure(Call::OutUnprepareHeader)) {
        record.result = *failure;
    } else if (FindOut(Raw(handle)) == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        record.result = MIDIERR_STILLPLAYING;
    } else {
        header->dwFlags &= ~MHDR_PREPARED;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiOutClose(HMIDIOUT handle) {
    // Waits for a callback in progress: after the close none runs for this handle.
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutClose, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenDevice* open = FindOut(Raw(handle));
    if (const auto failure = TakeFailure(Call::OutClose)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (open->pendingLong > 0) {
        record.result = MIDIERR_STILLPLAYING;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    const MidiCallbackProc callback = open->callback;
    const std::uintptr_t instance = open->instance;
    outputs_[static_cast<std::size_t>(open->device)].openHandle = 0;
    openOutputs_.erase(Raw(handle));
    Record(record);
    lock.unlock();
    if (callback != nullptr) {
        callback(Raw(handle), MOM_CLOSE, instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiOutGetErrorText(MMRESULT error, char* text,
                                                 std::uint32_t textSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutGetErrorText, MMSYSERR_NOERROR, 0, 0, 0, error, {}};
    if (const auto failure = TakeFailure(Call::OutGetErrorText)) {
        record.result = *failure;
    } else {
        record.result = CopyServiceErrorText(error, text, textSize);
    }
    return Record(record);
}

// --- MidiService: input ---

std::uint32_t VirtualMidiService::midiInGetNumDevs() {
    std::lock_guard lock(mutex_);
    const auto count = static_cast<std::uint32_t>(inputs_.size());
    Record({Call::InGetNumDevs, MMSYSERR_NOERROR, 0, 0, 0, count, {}});
    return count;
}

MMRESULT VirtualMidiService::midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                                              std::uint32_t capsSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InGetDevCaps, MMSYSERR_NOERROR, deviceId, 0, 0, 0, {}};
    if (const auto failure = TakeFailure(Call::InGetDevCaps)) {
        record.result = *failure;
    } else if (caps == nullptr || capsSize != sizeof(MIDIINCAPS)) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (deviceId < inputs_.size()) {
        *caps = MIDIINCAPS{};
        CopyDeviceName(inputs_[deviceId].name, caps->szPname);
    } else {
        record.result = MMSYSERR_BADDEVICEID;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiInOpen(HMIDIIN* handle, std::uint32_t deviceId,
                                        MidiCallbackProc callback, std::uintptr_t instance,
                                        std::uint32_t flags) {
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InOpen, MMSYSERR_NOERROR, deviceId, 0, 0, flags, {}};
    if (const auto failure = TakeFailure(Call::InOpen)) {
        record.result = *failure;
    } else if (handle == nullptr) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (flags != CALLBACK_FUNCTION && flags != 0) {
        record.result = MMSYSERR_INVALFLAG;
    } else if (deviceId >= inputs_.size()) {
        record.result = MMSYSERR_BADDEVICEID;
    } else if (inputs_[deviceId].options.openResult != MMSYSERR_NOERROR) {
        record.result = inputs_[deviceId].options.openResult;
    } else if (inputs_[deviceId].openHandle != 0) {
        record.result = MMSYSERR_ALLOCATED;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return Record(record);
    }
    const std::uintptr_t raw = nextHandle_++;
    OpenDevice open;
    open.device = static_cast<int>(deviceId);
    open.callback = flags == CALLBACK_FUNCTION ? callback : nullptr;
    open.instance = instance;
    openInputs_.emplace(raw, open);
    inputs_[deviceId].openHandle = raw;
    *handle = HMIDIIN{raw};
    record.handle = raw;
    Record(record);
    lock.unlock();
    if (open.callback != nullptr) {
        open.callback(raw, MIM_OPEN, instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                 std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InPrepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),       headerSize,       {}};
    if (const auto failure = TakeFailure(Call::InPrepareHeader)) {
        record.result = *failure;
    } else if (FindIn(Raw(handle)) == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else {
        header->dwFlags |= MHDR_PREPARED;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiInAddBuffer(HMIDIIN handle, MIDIHDR* header,
                                             std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InAddBuffer, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),   headerSize,       {}};
    OpenDevice* open = FindIn(Raw(handle));
    if (const auto failure = TakeFailure(Call::InAddBuffer)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else if ((header->dwFlags & MHDR_PREPARED) == 0) {
        record.result = MIDIERR_UNPREPARED;
    } else if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        record.result = MIDIERR_STILLPLAYING;
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        header->dwBytesRecorded = 0;
        open->buffers.push_back(header);
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiInStart(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InStart, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenDevice* open = FindIn(Raw(handle));
    if (const auto failure = TakeFailure(Call::InStart)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        open->started = true;
        open->startTime = Clock::now();
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiInReset(HMIDIIN handle) {
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InReset, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenDevice* open = FindIn(Raw(handle));
    if (const auto failure = TakeFailure(Call::InReset)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    open->started = false;
    Record(record);
    // The buffers come back from the service's thread, after any input queued before the reset.
    const std::uint64_t ticket = ++returnsPosted_;
    Work work;
    work.kind = WorkKind::ReturnBuffers;
    work.handle = Raw(handle);
    Post(std::move(work));
    changed_.wait(lock, [&] { return returnsDone_ >= ticket; });
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                   std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InUnprepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),         headerSize,       {}};
    if (const auto failure = TakeFailure(Call::InUnprepareHeader)) {
        record.result = *failure;
    } else if (FindIn(Raw(handle)) == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (const MMRESULT checked = CheckHeader(header, headerSize); checked != 0) {
        record.result = checked;
    } else if ((header->dwFlags & MHDR_INQUEUE) != 0) {
        record.result = MIDIERR_STILLPLAYING;
    } else {
        header->dwFlags &= ~MHDR_PREPARED;
    }
    return Record(record);
}

MMRESULT VirtualMidiService::midiInClose(HMIDIIN handle) {
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InClose, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenDevice* open = FindIn(Raw(handle));
    if (const auto failure = TakeFailure(Call::InClose)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (!open->buffers.empty()) {
        record.result = MIDIERR_STILLPLAYING;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    const MidiCallbackProc callback = open->callback;
    const std::uintptr_t instance = open->instance;
    inputs_[static_cast<std::size_t>(open->device)].openHandle = 0;
    openInputs_.erase(Raw(handle));
    Record(record);
    lock.unlock();
    if (callback != nullptr) {
        callback(Raw(handle), MIM_CLOSE, instance, 0, 0);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInGetErrorText(MMRESULT error, char* text,
                                                std::uint32_t textSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InGetErrorText, MMSYSERR_NOERROR, 0, 0, 0, error, {}};
    if (const auto failure = TakeFailure(Call::InGetErrorText)) {
        record.result = *failure;
    } else {
        record.result = CopyServiceErrorText(error, text, textSize);
    }
    return Record(record);
}

} // namespace zelton::midi
