#include "midi/rtmidi/RtMidiOutputDevice.h"

namespace zelton::midi::rtmidi {

OutputDevice::OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                           std::unique_ptr<AlsaPortWatch> portWatch, service::CallbackTarget target)
    : sink_(std::move(sink)), port_(std::move(port)), portWatch_(std::move(portWatch)),
      target_(target) {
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
    sink_->Clear();
    MMRESULT result = Guarded([&] { port_->sendMessage(bytes.data(), bytes.size()); });
    // A message RtMidi could not hand on (full ring, gone port) is only reported, not thrown.
    if (const auto reported = sink_->Take(); result == MMSYSERR_NOERROR && reported) {
        result = ResultOf(*reported);
    }
    if (result == MMSYSERR_NOERROR && portWatch_) {
        result = portWatch_->Check();
    }
    return result;
}

} // namespace zelton::midi::rtmidi
