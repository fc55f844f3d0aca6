/*
 * Implements the MIDI API over the devices that DeviceLister finds on ALSA and JACK. Impl keeps
 * one mutex, the device lists, and maps from handle numbers to open devices. The list, open and
 * per-handle calls hold that mutex. An open call checks its arguments and picks a listed device by
 * id. It refuses a raw name that is already open and builds a JACK or RtMidi/ALSA device. It
 * stores the device under the next handle number and then reports MOM_OPEN or MIM_OPEN. Later
 * calls find the handle and pass the work to the device. Close refuses while buffers are still
 * held, destroys the device, and only then reports the close.
 */
#include "midi/rtmidi/RtMidiService.h"

#include "midi/jack/JackClient.h"
#include "midi/jack/JackOutputDevice.h"
#include "midi/rtmidi/AlsaPortWatch.h"
#include "midi/rtmidi/DeviceWatch.h"
#include "midi/rtmidi/RtMidiDeviceList.h"
#include "midi/rtmidi/RtMidiErrors.h"
#include "midi/rtmidi/RtMidiInputDevice.h"
#include "midi/rtmidi/RtMidiOutputDevice.h"
#include "midi/service/HeaderRules.h"
#include "midi/service/OpenRules.h"

#include <map>
#include <mutex>
#include <unistd.h>

namespace zelton::midi {

using namespace rtmidi;

namespace {

// The number a handle carries is the key in openOutputs and openInputs; the input overload below
// does the same.
std::uintptr_t Raw(HMIDIOUT handle) {
    return static_cast<std::uintptr_t>(handle);
}
std::uintptr_t Raw(HMIDIIN handle) {
    return static_cast<std::uintptr_t>(handle);
}

// An open device and the listed device it is, which no second open may take.
template <typename Device> struct Opened {
    // The raw name, not the display name, identifies the listed device, so two devices that share
    // a display name can each be open once.
    std::string rawName;
    std::unique_ptr<Device> device;
};

// A linear scan over every open entry, because the maps are keyed by handle number and not by
// name.
template <typename Device>
bool IsOpen(const std::map<std::uintptr_t, Opened<Device>>& open, const std::string& rawName) {
    for (const auto& entry : open) {
        if (entry.second.rawName == rawName) {
            return true;
        }
    }
    return false;
}

} // namespace

// Members are built in declaration order, so clientName must come before jack, lister and watch,
// whose initializers read it. jack must come before lister and watch, which are given jack.get().
struct RtMidiService::Impl {
    Impl(std::string name, const Options& options)
        : clientName(std::move(name)),
          jack(options.useJack ? std::make_unique<jack::JackClient>(clientName) : nullptr),
          lister(clientName, options.useAlsa, jack.get()),
          watch(jack.get(), options.useAlsa, clientName) {}

    std::string clientName;
    // Serializes the API calls that read the lists or the open maps; the sending and input threads
    // of open devices do not take it.
    std::mutex mutex;
    // The one JACK client, kept for the service's life; opened when first needed.
    std::unique_ptr<jack::JackClient> jack;
    DeviceLister lister;
    // Before the devices and after the client: it stops first and asks the client last.
    DeviceWatch watch;
    std::vector<ListedDevice> outputs;
    std::vector<ListedDevice> inputs;
    // A false flag makes Outputs() or Inputs() list again on its next use; the count calls clear
    // it.
    bool outputsListed = false;
    bool inputsListed = false;
    std::map<std::uintptr_t, Opened<service::OutputEndpoint>> openOutputs;
    std::map<std::uintptr_t, Opened<InputDevice>> openInputs;
    // Starts at 1, so no handle is 0. Inputs and outputs share the counter, so a number is never
    // both an input and an output handle.
    std::uintptr_t nextHandle = 1;

    // Lists only on first use or after midiOutGetNumDevs. Device ids therefore index the list from
    // the last count: if a count returned 3 and a fourth device was then plugged in, id 3 stays
    // MMSYSERR_BADDEVICEID until the next count.
    const std::vector<ListedDevice>& Outputs() {
        if (!outputsListed) {
            outputs = lister.List(true);
            outputsListed = true;
        }
        return outputs;
    }
    const std::vector<ListedDevice>& Inputs() {
        if (!inputsListed) {
            inputs = lister.List(false);
            inputsListed = true;
        }
        return inputs;
    }

    // A null result means an unknown or already closed handle; each caller turns it into
    // MMSYSERR_INVALHANDLE. The pointer stays valid only while the mutex is held.
    service::OutputEndpoint* FindOut(HMIDIOUT handle) {
        const auto found = openOutputs.find(Raw(handle));
        return found == openOutputs.end() ? nullptr : found->second.device.get();
    }
    InputDevice* FindIn(HMIDIIN handle) {
        const auto found = openInputs.find(Raw(handle));
        return found == openInputs.end() ? nullptr : found->second.device.get();
    }
};

RtMidiService::RtMidiService() : RtMidiService(Options{}) {}

// SilenceLibraries runs before Impl, and so before any JACK client or lister exists. An empty
// client name becomes "zelton-" plus the process id, so process 4242 gives "zelton-4242".
RtMidiService::RtMidiService(Options options) {
    SilenceLibraries();
    impl_ = std::make_unique<Impl>(options.clientName.empty()
                                       ? "zelton-" + std::to_string(static_cast<long>(::getpid()))
                                       : options.clientName,
                                   options);
}

// Passes the watch an empty callback first and ignores the result. It then destroys inputs and
// outputs while Impl's lister and JACK client still exist; the devices' find functions and ports
// refer to them.
RtMidiService::~RtMidiService() {
    (void)impl_->watch.Watch({});
    // Devices left open by a careless owner still stop cleanly before the listers go.
    impl_->openInputs.clear();
    impl_->openOutputs.clear();
}

// --- output ---

std::uint32_t RtMidiService::midiOutGetNumDevs() {
    std::lock_guard lock(impl_->mutex);
    // Forces a fresh listing, so the count reflects the devices present now and resets the ids
    // that later calls use.
    impl_->outputsListed = false;
    return static_cast<std::uint32_t>(impl_->Outputs().size());
}

MMRESULT RtMidiService::midiOutGetDevCaps(std::uint32_t deviceId, MIDIOUTCAPS* caps,
                                          std::uint32_t capsSize) {
    std::lock_guard lock(impl_->mutex);
    // The size must match exactly; a larger or smaller struct is rejected as well as null.
    if (caps == nullptr || capsSize != sizeof(MIDIOUTCAPS)) {
        return MMSYSERR_INVALPARAM;
    }
    // Answered before any listing, so the mapper has capabilities even when no MIDI system is
    // present.
    if (deviceId == MIDI_MAPPER) {
        *caps = MIDIOUTCAPS{};
        CopyDeviceName(kMapperName, caps->szPname);
        return MMSYSERR_NOERROR;
    }
    const auto& outputs = impl_->Outputs();
    // Ids at or past the cached list's size are rejected.
    if (deviceId >= outputs.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    *caps = MIDIOUTCAPS{};
    CopyDeviceName(outputs[deviceId].name, caps->szPname);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiOutOpen(HMIDIOUT* handle, std::uint32_t deviceId,
                                    MidiCallbackProc callback, std::uintptr_t instance,
                                    std::uint32_t flags) {
    std::lock_guard lock(impl_->mutex);
    if (const MMRESULT checked = service::CheckOpenArguments(handle, flags);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    const auto& outputs = impl_->Outputs();
    // ChooseOutputDevice turns the id into an index into outputs, or into a result code that the
    // open returns unchanged.
    const service::OutputDeviceChoice choice =
        service::ChooseOutputDevice(deviceId, outputs.size());
    if (choice.result != MMSYSERR_NOERROR) {
        return choice.result;
    }
    // A copy, independent of the cached vector that the next count call replaces; the find
    // function below captures its name by value.
    const ListedDevice listed = outputs[choice.index];
    // Each listed device can have only one open handle at a time.
    if (IsOpen(impl_->openOutputs, listed.rawName)) {
        return MMSYSERR_ALLOCATED;
    }
    // The number is only read here. nextHandle advances after the device is built, so a failed
    // output open leaves the number for the next open.
    const std::uintptr_t raw = impl_->nextHandle;
    const service::CallbackTarget target =
        service::MakeCallbackTarget(callback, raw, instance, flags);
    std::unique_ptr<service::OutputEndpoint> device;
    if (listed.backend == Backend::Jack) {
        MMRESULT result = MIDIERR_NODEVICE;
        // On failure JackOutputDevice::Open returns null and leaves its code in result.
        device = jack::JackOutputDevice::Open(*impl_->jack, listed.rawName,
                                              "out-" + std::to_string(raw), target, result);
        if (!device) {
            return result;
        }
    } else {
        // A client name of its own, by which the watch finds its port.
        const std::string ownClient = impl_->clientName + " out-" + std::to_string(raw);
        auto sink = std::make_unique<ErrorSink>();
        std::unique_ptr<RtMidiOut> port;
        // Guarded turns an RtMidi exception into a result code. The sink gathers the errors RtMidi
        // reports without throwing.
        MMRESULT result =
            Guarded([&] { port = MakeOutPort(ApiOf(listed.backend), ownClient, *sink); });
        if (result == MMSYSERR_NOERROR) {
            result = OpenByName(*port, *sink, listed.rawName, "out");
        }
        if (result != MMSYSERR_NOERROR) {
            return result;
        }
        // The watch is passed on as returned. OutputDevice takes a missing watch to mean that
        // every send RtMidi accepts counts as sent.
        auto portWatch = AlsaPortWatch::Open(ownClient, listed.rawName, ownClient + " watch");
        // Asks the lister for the output now listed under the same display name and gives its raw
        // name, which OutputDevice::Reopen uses. The lister lives in Impl, which outlives every
        // device.
        auto find = [lister = &impl_->lister, name = listed.name]() -> std::optional<std::string> {
            const auto found = lister->Find(true, name);
            return found ? std::optional<std::string>(found->rawName) : std::nullopt;
        };
        device = std::make_unique<OutputDevice>(std::move(port), std::move(sink),
                                                std::move(portWatch), std::move(find), target);
    }
    ++impl_->nextHandle;
    impl_->openOutputs.emplace(raw,
                               Opened<service::OutputEndpoint>{listed.rawName, std::move(device)});
    *handle = HMIDIOUT{raw};
    // Reported with the handle already stored and the mutex still held.
    target(MOM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiOutShortMsg(HMIDIOUT handle, std::uint32_t message) {
    std::lock_guard lock(impl_->mutex);
    service::OutputEndpoint* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    const service::ShortMessageBytes wire = service::WireBytesOf(message);
    // A message that WireBytesOf cannot turn into bytes is rejected before any send.
    if (wire.length == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // Sends on the calling thread; the device serializes this with its queue's thread.
    return device->Send({wire.bytes.data(), wire.length});
}

MMRESULT RtMidiService::midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                             std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    service::OutputEndpoint* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Prepare(*header);
}

MMRESULT RtMidiService::midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    service::OutputEndpoint* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    // Returns once the header is queued; the device's callback reports completion later.
    return device->Queue(*header);
}

MMRESULT RtMidiService::midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header,
                                               std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    service::OutputEndpoint* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Unprepare(*header);
}

MMRESULT RtMidiService::midiOutPause(HMIDIOUT handle, std::uint32_t pauseMicroseconds,
                                     MIDIPACE* pace) {
    std::lock_guard lock(impl_->mutex);
    service::OutputEndpoint* device = impl_->FindOut(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    return device->Pause(pauseMicroseconds, pace);
}

MMRESULT RtMidiService::midiOutClose(HMIDIOUT handle) {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->openOutputs.find(Raw(handle));
    if (found == impl_->openOutputs.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    service::OutputEndpoint& device = *found->second.device;
    // While long messages are still queued the device stays open and the handle stays valid.
    if (device.HasPending()) {
        return MIDIERR_STILLPLAYING;
    }
    // Copied first, because erasing the entry destroys the device that owns the target.
    const service::CallbackTarget target = device.Target();
    // Joins the sending thread: no callback runs for this handle afterwards but the close report.
    impl_->openOutputs.erase(found);
    target(MOM_CLOSE);
    return MMSYSERR_NOERROR;
}

// Touches no Impl state, so it takes no lock.
MMRESULT RtMidiService::midiOutGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) {
    return CopyServiceErrorText(error, text, textSize);
}

// --- input ---

std::uint32_t RtMidiService::midiInGetNumDevs() {
    std::lock_guard lock(impl_->mutex);
    // Refreshes the input list, as midiOutGetNumDevs does for outputs.
    impl_->inputsListed = false;
    return static_cast<std::uint32_t>(impl_->Inputs().size());
}

MMRESULT RtMidiService::midiInGetDevCaps(std::uint32_t deviceId, MIDIINCAPS* caps,
                                         std::uint32_t capsSize) {
    std::lock_guard lock(impl_->mutex);
    if (caps == nullptr || capsSize != sizeof(MIDIINCAPS)) {
        return MMSYSERR_INVALPARAM;
    }
    // Inputs have no mapper entry; every id indexes the cached list.
    const auto& inputs = impl_->Inputs();
    if (deviceId >= inputs.size()) {
        return MMSYSERR_BADDEVICEID;
    }
    *caps = MIDIINCAPS{};
    CopyDeviceName(inputs[deviceId].name, caps->szPname);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInOpen(HMIDIIN* handle, std::uint32_t deviceId,
                                   MidiCallbackProc callback, std::uintptr_t instance,
                                   std::uint32_t flags) {
    std::lock_guard lock(impl_->mutex);
    if (const MMRESULT checked = service::CheckOpenArguments(handle, flags);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    const auto& inputs = impl_->Inputs();
    if (const MMRESULT checked = service::CheckInputDevice(deviceId, inputs.size());
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    const ListedDevice listed = inputs[deviceId];
    if (IsOpen(impl_->openInputs, listed.rawName)) {
        return MMSYSERR_ALLOCATED;
    }
    // Post-increment: unlike output, the number is used up even when the open fails below.
    const std::uintptr_t raw = impl_->nextHandle++;
    const service::CallbackTarget target =
        service::MakeCallbackTarget(callback, raw, instance, flags);
    // Built before its port so that the callbacks can hold its address. Moving the unique_ptr into
    // openInputs does not move the object, so that address stays valid.
    auto device = std::make_unique<InputDevice>(target);
    MMRESULT result = MIDIERR_NODEVICE;
    const auto deliver = [d = device.get()](std::span<const std::uint8_t> event) {
        d->Receive(event);
    };
    if (listed.backend == Backend::Jack) {
        // A JACK interruption is always reported as an overrun.
        auto port = jack::JackInputPort::Open(
            *impl_->jack, listed.rawName, "in-" + std::to_string(raw), deliver,
            [d = device.get()] { d->Interrupted(true); }, result);
        if (!port) {
            return result;
        }
        device->Attach(std::move(port));
    } else {
        // The ALSA port also gets a find function for inputs, with the same display-name lookup
        // that outputs use.
        auto port = AlsaInputPort::Open(
            listed.rawName, impl_->clientName + " in-" + std::to_string(raw), deliver,
            [d = device.get()](bool overrun) { d->Interrupted(overrun); },
            [lister = &impl_->lister, name = listed.name]() -> std::optional<std::string> {
                const auto found = lister->Find(false, name);
                return found ? std::optional<std::string>(found->rawName) : std::nullopt;
            },
            result);
        if (!port) {
            return result;
        }
        device->Attach(std::move(port));
    }
    impl_->openInputs.emplace(raw, Opened<InputDevice>{listed.rawName, std::move(device)});
    *handle = HMIDIIN{raw};
    target(MIM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header,
                                            std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Buffers().Prepare(*header);
}

MMRESULT RtMidiService::midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Buffers().Add(*header);
}

MMRESULT RtMidiService::midiInStart(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // Always succeeds for an open handle.
    device->Start();
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInReset(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    device->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header,
                                              std::uint32_t headerSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    if (const MMRESULT checked = service::CheckHeader(header, headerSize);
        checked != MMSYSERR_NOERROR) {
        return checked;
    }
    return device->Buffers().Unprepare(*header);
}

MMRESULT RtMidiService::midiInGetDropped(HMIDIIN handle, MIDIINDROPPED* dropped,
                                         std::uint32_t droppedSize) {
    std::lock_guard lock(impl_->mutex);
    InputDevice* device = impl_->FindIn(handle);
    if (device == nullptr) {
        return MMSYSERR_INVALHANDLE;
    }
    // The handle is checked before the struct, so an unknown handle wins over a bad size.
    if (dropped == nullptr || droppedSize != sizeof(MIDIINDROPPED)) {
        return MMSYSERR_INVALPARAM;
    }
    *dropped = device->Dropped();
    return MMSYSERR_NOERROR;
}

MMRESULT RtMidiService::midiInClose(HMIDIIN handle) {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->openInputs.find(Raw(handle));
    if (found == impl_->openInputs.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    InputDevice& device = *found->second.device;
    // An input with any buffer still added cannot close; the caller must reset or wait for the
    // buffers to return first.
    if (!device.Buffers().Empty()) {
        return MIDIERR_STILLPLAYING;
    }
    const service::CallbackTarget target = device.Target();
    impl_->openInputs.erase(found); // no callback runs for this handle afterwards but this one
    target(MIM_CLOSE);
    return MMSYSERR_NOERROR;
}

bool RtMidiService::WatchDevices(std::function<void()> changed) {
    // Takes no lock; the watch object is used directly.
    return impl_->watch.Watch(std::move(changed));
}

MMRESULT RtMidiService::midiInGetErrorText(MMRESULT error, char* text, std::uint32_t textSize) {
    return CopyServiceErrorText(error, text, textSize);
}

} // namespace zelton::midi
