#include "midi/rtmidi/RtMidiOutputDevice.h"

namespace zelton::midi::rtmidi {

OutputDevice::OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                           std::unique_ptr<AlsaPortWatch> portWatch, Find find,
                           service::CallbackTarget target)
    : sink_(std::move(sink)), port_(std::move(port)), portWatch_(std::move(portWatch)),
      find_(std::move(find)), target_(target) {
    queue_.emplace(
        [this](service::LongMessageQueue&, const MIDIHDR& header) {
            return Send({header.lpData, header.dwBufferLength});
        },
        [this](service::LongMessageQueue& queue, MIDIHDR& header) {
            queue.Complete(header);
            target_(MOM_DONE, reinterpret_cast<std::uintptr_t>(&header));
        });
}

OutputDevice::~OutputDevice() {
    queue_.reset(); // sends what is queued; no callback runs for this device afterwards
    Guarded([&] { port_->closePort(); });
}

MMRESULT OutputDevice::Send(std::span<const std::uint8_t> bytes) {
    std::lock_guard wire(wireMutex_);
    if (portWatch_ && !portWatch_->Live()) {
        if (const MMRESULT reopened = Reopen(); reopened != MMSYSERR_NOERROR) {
            return reopened;
        }
    }
    sink_->Clear();
    MMRESULT result = Guarded([&] { port_->sendMessage(bytes.data(), bytes.size()); });
    // A message RtMidi could not hand on (full ring, gone port) is only reported, not thrown.
    if (const auto reported = sink_->Take(); result == MMSYSERR_NOERROR && reported) {
        result = ResultOf(*reported);
    }
    // The kernel hands a message to the subscribers while it is written: a subscription that
    // stood before and after carried it.
    if (result == MMSYSERR_NOERROR && portWatch_ && !portWatch_->Live()) {
        result = MIDIERR_UNCONFIRMED;
    }
    return result;
}

MMRESULT OutputDevice::Reopen() {
    const std::optional<std::string> rawName = find_ ? find_() : std::nullopt;
    if (!rawName) {
        return MIDIERR_NODEVICE;
    }
    static_cast<void>(Guarded([&] { port_->closePort(); }));
    if (const MMRESULT opened = OpenByName(*port_, *sink_, *rawName, "out");
        opened != MMSYSERR_NOERROR) {
        return opened;
    }
    if (!portWatch_->Follow(*rawName) || !portWatch_->Live()) {
        return MIDIERR_NODEVICE;
    }
    return MMSYSERR_NOERROR;
}

} // namespace zelton::midi::rtmidi
