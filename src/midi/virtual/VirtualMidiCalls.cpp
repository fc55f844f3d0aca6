// The MidiService calls of the virtual service: each is recorded, may be made to fail, and
// follows the rules of midi/service as the system service does.

#include "midi/service/HeaderRules.h"
#include "midi/service/InputEndpoint.h"
#include "midi/service/LongMessageQueue.h"
#include "midi/virtual/VirtualMidiService.h"

#include <future>

namespace zelton::midi {

namespace {

// Turns a handle into the integer that keys openOutputs_ and openInputs_ and fills a record's
// handle field, so a lookup and a record always agree on the value.
std::uintptr_t Raw(HMIDIOUT handle) {
    return static_cast<std::uintptr_t>(handle);
}
std::uintptr_t Raw(HMIDIIN handle) {
    return static_cast<std::uintptr_t>(handle);
}
// Gives the header's address as the integer kept in a record's header field.
std::uintptr_t Address(const MIDIHDR* header) {
    return reinterpret_cast<std::uintptr_t>(header);
}

} // namespace

// Holds the checks shared by the three output header calls, in this order: an injected failure,
// then the handle, then service::CheckHeader on the header and its size. The first code that is
// not MMSYSERR_NOERROR is returned. The injected failure is taken before anything else, so every
// call counts toward its skip whatever its arguments. Only record.call is read here; the caller
// stores the result.
MMRESULT VirtualMidiService::OutputHeaderCheck(VirtualCallRecord& record, HMIDIOUT handle,
                                               const MIDIHDR* header, std::uint32_t headerSize) {
    if (const auto failure = recorder_.TakeFailure(record.call)) {
        return *failure;
    }
    if (FindOut(Raw(handle)) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    return service::CheckHeader(header, headerSize);
}

// The input twin of OutputHeaderCheck, with the same order: injected failure, then a handle looked
// up in openInputs_, then the header and its size.
MMRESULT VirtualMidiService::InputHeaderCheck(VirtualCallRecord& record, HMIDIIN handle,
                                              const MIDIHDR* header, std::uint32_t headerSize) {
    if (const auto failure = recorder_.TakeFailure(record.call)) {
        return *failure;
    }
    if (FindIn(Raw(handle)) == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    return service::CheckHeader(header, headerSize);
}

// --- output ---

std::uint32_t VirtualMidiService::midiOutGetNumDevs() {
    // The count is the number of listed outputs, which changes when a device is unplugged or
    // plugged. TakeFailure is never asked here, so a failure set for OutGetNumDevs has no effect;
    // the record always shows success and keeps the count in its value field.
    std::lock_guard lock(mutex_);
    const auto count = static_cast<std::uint32_t>(outputOrder_.size());
    recorder_.Record({Call::OutGetNumDevs, MMSYSERR_NOERROR, 0, 0, 0, count, {}});
    return count;
}

MMRESULT VirtualMidiService::midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                                               std::uint32_t capsSize) {
    std::lock_guard lock(mutex_);
    // A device id is a position in outputOrder_, not an index into outputs_. With devices 0 and 1,
    // unplugging and replugging 0 makes the order [1, 0], so id 0 reads the name of outputs_[1].
    CallRecord record{Call::OutGetDevCaps, MMSYSERR_NOERROR, deviceId, 0, 0, 0, {}};
    if (const auto failure = recorder_.TakeFailure(Call::OutGetDevCaps)) {
        record.result = *failure;
    } else if (caps == nullptr || capsSize != sizeof(MIDIOUTCAPS)) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (deviceId == MIDI_MAPPER) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(kMapperName, caps->szPname);
    } else if (deviceId < outputOrder_.size()) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(outputs_[static_cast<std::size_t>(outputOrder_[deviceId])].name,
                       caps->szPname);
    } else {
        record.result = MMSYSERR_BADDEVICEID;
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId,
                                         MidiCallbackProc callback, std::uintptr_t instance,
                                         std::uint32_t flags) {
    // deliveryMutex_ is taken before mutex_, the same order midiOutClose and midiInOpen use. The
    // worker is built on deliveryMutex_, so this open waits for a job in progress.
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutOpen, MMSYSERR_NOERROR, deviceId, 0, 0, flags, {}};
    // The device is chosen before the failure checks so that `chosen` is known below. It stays 0
    // when the choice fails, but it is read only once choice.result has passed.
    const service::OutputDeviceChoice choice =
        service::ChooseOutputDevice(deviceId, outputOrder_.size());
    const std::size_t chosen = choice.result == MMSYSERR_NOERROR
                                   ? static_cast<std::size_t>(outputOrder_[choice.index])
                                   : 0;
    // Failures are tried in this order: injected, bad handle pointer or flags, bad device id, the
    // device's configured openResult, then the device already open (MMSYSERR_ALLOCATED).
    if (const auto failure = recorder_.TakeFailure(Call::OutOpen)) {
        record.result = *failure;
    } else if (const MMRESULT checked = service::CheckOpenArguments(handle, flags);
               checked != MMSYSERR_NOERROR) {
        record.result = checked;
    } else if (choice.result != MMSYSERR_NOERROR) {
        record.result = choice.result;
    } else if (outputs_[chosen].options.openResult != MMSYSERR_NOERROR) {
        record.result = outputs_[chosen].options.openResult;
    } else if (outputs_[chosen].openHandle != 0) {
        record.result = MMSYSERR_ALLOCATED;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    // Handles come from a counter that only increases, so a closed handle's number is not handed
    // out again by this code.
    const std::uintptr_t raw = nextHandle_++;
    const int device = static_cast<int>(chosen);
    OpenOutput& open = openOutputs_[raw];
    open.device = device;
    open.target = service::MakeCallbackTarget(callback, raw, instance, flags);
    // The target is copied into a local so the queue's two callbacks keep their own copy rather
    // than refer into the openOutputs_ entry.
    const service::CallbackTarget target = open.target;
    open.queue = std::make_unique<service::LongMessageQueue>(
        [this, device, target](service::LongMessageQueue& queue, MIDIHDR& header) {
            return PutOnWireUnlocked(queue, device, target, header);
        },
        [this, target](service::LongMessageQueue& queue, MIDIHDR& header) {
            ReportDoneUnlocked(queue, target, header);
        });
    // A nonzero openHandle marks the device as open. IsOutputOpen and the ALLOCATED check both
    // read it.
    outputs_[chosen].openHandle = raw;
    *handle = HMIDIOUT{raw};
    record.handle = raw;
    recorder_.Record(record);
    // MOM_OPEN is sent after mutex_ is released but while deliveryMutex_ is still held. A callback
    // that calls a method locking mutex_ would block forever on the non-recursive mutex if it were
    // still held.
    lock.unlock();
    target(MOM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutShortMsg, MMSYSERR_NOERROR, 0, Raw(handle), 0, message, {}};
    const OpenOutput* open = FindOut(Raw(handle));
    // WireBytesOf gives the bytes the packed message puts on the wire. A length of 0 is refused
    // below as MMSYSERR_INVALPARAM.
    const service::ShortMessageBytes wire = service::WireBytesOf(message);
    if (const auto failure = recorder_.TakeFailure(Call::OutShortMsg)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (wire.length == 0) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (!outputs_[static_cast<std::size_t>(open->device)].present) {
        record.result = MIDIERR_NODEVICE; // unplugged while open
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        // Short messages go straight onto the wire under wireMutex_, taken inside mutex_. They
        // never check stalled_ or wireFailure_, so StallWire and FailOnWire affect only long
        // messages.
        std::lock_guard wireLock(wireMutex_);
        wires_.at(static_cast<std::size_t>(open->device))
            .push_back(WireMessage{
                {wire.bytes.begin(), wire.bytes.begin() + static_cast<std::ptrdiff_t>(wire.length)},
                Clock::now()});
        // Wakes WaitForWire callers, which re-check the wire's length.
        wireChanged_.notify_all();
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                  std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutPrepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),        headerSize,       {}};
    record.result = OutputHeaderCheck(record, handle, header, headerSize);
    if (record.result == MMSYSERR_NOERROR) {
        // FindOut cannot return null here: OutputHeaderCheck found the handle under the same lock.
        record.result = FindOut(Raw(handle))->queue->Prepare(*header);
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header,
                                            std::uint32_t headerSize) {
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutLongMsg, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),  headerSize,       {}};
    record.result = OutputHeaderCheck(record, handle, header, headerSize);
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    const OpenOutput& open = *FindOut(Raw(handle));
    record.device = static_cast<std::uint32_t>(open.device);
    if (!outputs_[static_cast<std::size_t>(open.device)].present) {
        record.result = MIDIERR_NODEVICE; // unplugged while open: the header stays the caller's
        return recorder_.Record(record);
    }
    // Started raises the worker's count of work under way, so WaitIdle keeps waiting until the
    // message's done report is posted. ReportDoneUnlocked balances it with Finished.
    worker_->Started(); // until its done report is posted
    // The lock stays: the queue's thread needs only the wire's lock, and the device cannot close
    // under the queue.
    record.result = open.queue->Queue(*header);
    // On MIDIERR_WIRETIMEOUT the count stays raised, since the queue's done callback is still
    // expected to call Finished. Any other refusal is balanced here.
    if (record.result != MMSYSERR_NOERROR && record.result != MIDIERR_WIRETIMEOUT) {
        worker_->Finished(); // refused: no done report will come
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                                    std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::OutUnprepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),          headerSize,       {}};
    record.result = OutputHeaderCheck(record, handle, header, headerSize);
    if (record.result == MMSYSERR_NOERROR) {
        // Unprepare is left to the queue, which decides whether the header may be released. A
        // header still under way there can be refused.
        record.result = FindOut(Raw(handle))->queue->Unprepare(*header);
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiOutClose(HMIDIOUT handle) {
    // Waits for a callback in progress: after the close none runs for this handle.
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::OutClose, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenOutput* open = FindOut(Raw(handle));
    if (const auto failure = recorder_.TakeFailure(Call::OutClose)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (open->queue->HasPending()) {
        record.result = MIDIERR_STILLPLAYING;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    // The target is copied before the map entry, which owns the queue and the target, is erased.
    const service::CallbackTarget target = open->target;
    outputs_[static_cast<std::size_t>(open->device)].openHandle = 0;
    openOutputs_.erase(Raw(handle)); // nothing is queued: its thread stops at once
    recorder_.Record(record);
    lock.unlock();
    // MOM_CLOSE is sent without mutex_ but under deliveryMutex_. No job on the worker runs between
    // the erase and this callback.
    target(MOM_CLOSE);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiOutGetErrorText(MMRESULT error, char* text,
                                                 std::uint32_t textSize) {
    // No lock is taken: the text depends only on the code. The output and input calls share
    // CopyServiceErrorText and differ only in their record.
    CallRecord record{Call::OutGetErrorText, MMSYSERR_NOERROR, 0, 0, 0, error, {}};
    if (const auto failure = recorder_.TakeFailure(Call::OutGetErrorText)) {
        record.result = *failure;
    } else {
        record.result = CopyServiceErrorText(error, text, textSize);
    }
    return recorder_.Record(record);
}

// --- input ---

std::uint32_t VirtualMidiService::midiInGetNumDevs() {
    std::lock_guard lock(mutex_);
    const auto count = static_cast<std::uint32_t>(inputOrder_.size());
    // As for outputs, the count has no injected failure and is always recorded as a success.
    recorder_.Record({Call::InGetNumDevs, MMSYSERR_NOERROR, 0, 0, 0, count, {}});
    return count;
}

MMRESULT VirtualMidiService::midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                                              std::uint32_t capsSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InGetDevCaps, MMSYSERR_NOERROR, deviceId, 0, 0, 0, {}};
    if (const auto failure = recorder_.TakeFailure(Call::InGetDevCaps)) {
        record.result = *failure;
    } else if (caps == nullptr || capsSize != sizeof(MIDIINCAPS)) {
        record.result = MMSYSERR_INVALPARAM;
    } else if (deviceId < inputOrder_.size()) {
        *caps = MIDIINCAPS{};
        CopyDeviceName(inputs_[static_cast<std::size_t>(inputOrder_[deviceId])].name,
                       caps->szPname);
    } else {
        record.result = MMSYSERR_BADDEVICEID;
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiInOpen(HMIDIIN* handle, std::uint32_t deviceId,
                                        MidiCallbackProc callback, std::uintptr_t instance,
                                        std::uint32_t flags) {
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InOpen, MMSYSERR_NOERROR, deviceId, 0, 0, flags, {}};
    // Failures are tried in order: injected, bad handle pointer or flags, bad device id, the
    // device's configured openResult, then the device already open.
    if (const auto failure = recorder_.TakeFailure(Call::InOpen)) {
        record.result = *failure;
    } else if (const MMRESULT checked = service::CheckOpenArguments(handle, flags);
               checked != MMSYSERR_NOERROR) {
        record.result = checked;
    } else if (const MMRESULT device = service::CheckInputDevice(deviceId, inputOrder_.size());
               device != MMSYSERR_NOERROR) {
        record.result = device;
    } else if (inputs_[ListedInput(deviceId)].options.openResult != MMSYSERR_NOERROR) {
        record.result = inputs_[ListedInput(deviceId)].options.openResult;
    } else if (inputs_[ListedInput(deviceId)].openHandle != 0) {
        record.result = MMSYSERR_ALLOCATED;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    const std::uintptr_t raw = nextHandle_++;
    OpenInput& open = openInputs_[raw];
    // ListedInput turns the listing position into the index kept in open.device. This index is the
    // one used for inputs_ at close and for dropped counts.
    open.device = static_cast<int>(ListedInput(deviceId));
    // A cable's byte stream, as a MIDI interface's driver would read it.
    open.endpoint = std::make_unique<service::InputEndpoint>(
        service::Framing::Stream, service::MakeCallbackTarget(callback, raw, instance, flags));
    const service::CallbackTarget target = open.endpoint->Target();
    inputs_[ListedInput(deviceId)].openHandle = raw;
    *handle = HMIDIIN{raw};
    record.handle = raw;
    recorder_.Record(record);
    lock.unlock();
    // MIM_OPEN is sent after mutex_ is released, as at output open.
    target(MIM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                 std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InPrepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),       headerSize,       {}};
    record.result = InputHeaderCheck(record, handle, header, headerSize);
    if (record.result == MMSYSERR_NOERROR) {
        // Input buffers are prepared by the endpoint's buffer list, not by a queue as on output.
        record.result = FindIn(Raw(handle))->endpoint->Buffers().Prepare(*header);
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiInAddBuffer(HMIDIIN handle, MIDIHDR* header,
                                             std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InAddBuffer, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),   headerSize,       {}};
    record.result = InputHeaderCheck(record, handle, header, headerSize);
    if (record.result == MMSYSERR_NOERROR) {
        OpenInput& open = *FindIn(Raw(handle));
        record.result = open.endpoint->Buffers().Add(*header);
        if (record.result == MMSYSERR_NOERROR) {
            // The device is recorded only when the buffer was accepted.
            record.device = static_cast<std::uint32_t>(open.device);
        }
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiInStart(HMIDIIN handle) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InStart, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenInput* open = FindIn(Raw(handle));
    if (const auto failure = recorder_.TakeFailure(Call::InStart)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else {
        record.device = static_cast<std::uint32_t>(open->device);
        // Until this flag is set, DeliverUnlocked drops injected bytes and counts them in the
        // device's dropped total. A second start resets startTime, which moves the zero point of
        // the timestamps.
        open->started = true;
        open->startTime = Clock::now();
    }
    return recorder_.Record(record);
}

MMRESULT VirtualMidiService::midiInReset(HMIDIIN handle) {
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InReset, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenInput* open = FindIn(Raw(handle));
    if (const auto failure = recorder_.TakeFailure(Call::InReset)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    // Clearing started first makes any delivery that runs later drop its bytes rather than pass
    // them to the endpoint being reset.
    open->started = false;
    // The reset's time is taken under the lock, as milliseconds since midiInStart.
    const std::uint32_t time = InputTime(*open, std::nullopt);
    service::InputEndpoint& endpoint = *open->endpoint;
    recorder_.Record(record);
    lock.unlock();
    // The buffers come back from the service's thread, after any input queued before the reset:
    // a message under way there ends as cut, the rest go back empty.
    std::promise<void> returned;
    worker_->Post([&] {
        endpoint.Reset(time);
        endpoint.ReturnBuffers(time);
        returned.set_value();
    });
    // The caller is blocked until the job has run, so the buffers are back before midiInReset
    // returns. This also keeps the job's by-reference captures in scope.
    returned.get_future().wait();
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                                   std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    CallRecord record{Call::InUnprepareHeader, MMSYSERR_NOERROR, 0, Raw(handle),
                      Address(header),         headerSize,       {}};
    record.result = InputHeaderCheck(record, handle, header, headerSize);
    if (record.result == MMSYSERR_NOERROR) {
        record.result = FindIn(Raw(handle))->endpoint->Buffers().Unprepare(*header);
    }
    return recorder_.Record(record);
}

// It is neither recorded nor open to injected failures. The handle is checked before the output
// pointer and its size.
MMRESULT VirtualMidiService::midiInGetDropped(HMIDIIN handle, MIDIINDROPPED* dropped,
                                              std::uint32_t droppedSize) {
    std::lock_guard lock(mutex_);
    const OpenInput* open = FindIn(Raw(handle));
    if (open == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (dropped == nullptr || droppedSize != sizeof(MIDIINDROPPED)) {
        return MMSYSERR_INVALPARAM;
    }
    *dropped = open->endpoint->Dropped();
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInClose(HMIDIIN handle) {
    std::lock_guard delivery(deliveryMutex_);
    std::unique_lock lock(mutex_);
    CallRecord record{Call::InClose, MMSYSERR_NOERROR, 0, Raw(handle), 0, 0, {}};
    OpenInput* open = FindIn(Raw(handle));
    if (const auto failure = recorder_.TakeFailure(Call::InClose)) {
        record.result = *failure;
    } else if (open == nullptr) {
        record.result = MMSYSERR_INVALHANDLE;
    } else if (!open->endpoint->Buffers().Empty()) {
        record.result = MIDIERR_STILLPLAYING;
    }
    if (record.result != MMSYSERR_NOERROR) {
        return recorder_.Record(record);
    }
    record.device = static_cast<std::uint32_t>(open->device);
    // The target is copied before the erase destroys the endpoint that owns it.
    const service::CallbackTarget target = open->endpoint->Target();
    inputs_[static_cast<std::size_t>(open->device)].openHandle = 0;
    openInputs_.erase(Raw(handle));
    recorder_.Record(record);
    lock.unlock();
    target(MIM_CLOSE);
    return MMSYSERR_NOERROR;
}

MMRESULT VirtualMidiService::midiInGetErrorText(MMRESULT error, char* text,
                                                std::uint32_t textSize) {
    // The same path as midiOutGetErrorText, recorded as InGetErrorText.
    CallRecord record{Call::InGetErrorText, MMSYSERR_NOERROR, 0, 0, 0, error, {}};
    if (const auto failure = recorder_.TakeFailure(Call::InGetErrorText)) {
        record.result = *failure;
    } else {
        record.result = CopyServiceErrorText(error, text, textSize);
    }
    return recorder_.Record(record);
}

} // namespace zelton::midi
