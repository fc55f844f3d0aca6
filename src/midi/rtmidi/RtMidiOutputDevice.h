#pragma once
// An open output device of the system service over the ALSA sequencer: an RtMidi port, the
// long-message queue whose thread sends through it, and the watch of the subscription that
// carries the messages to the device.
//
// A message counts as sent only when the subscription stood before and after it went out. When
// it is gone before a send (the device went away and came back, usually at its old address, or
// the receiver dropped it), the port is opened again on the device now listed under the device's
// name, which is surely the same device (see DeviceNamer), and the send fails with
// MIDIERR_NODEVICE when there is none; when it went during the send, the send fails with
// MIDIERR_UNCONFIRMED.

#include "midi/MidiService.h"
#include "midi/rtmidi/AlsaPortWatch.h"
#include "midi/rtmidi/RtMidiErrors.h"
#include "midi/service/LongMessageQueue.h"
#include "midi/service/OpenRules.h"
#include "midi/service/OutputEndpoint.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <span>
#include <string>

namespace zelton::midi::rtmidi {

class OutputDevice final : public service::OutputEndpoint {
public:
    // The raw name ("Client:Port 24:0") of the device listed now under the device's name, if
    // one is.
    using Find = std::function<std::optional<std::string>()>;

    // Without a port watch every send that RtMidi takes counts as sent.
    OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                 std::unique_ptr<AlsaPortWatch> portWatch, Find find,
                 service::CallbackTarget target);
    // Sends what is queued, then closes the port.
    ~OutputDevice() override;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Puts the bytes on the wire now, from the calling thread.
    MMRESULT Send(std::span<const std::uint8_t> bytes) override;
    MMRESULT Prepare(MIDIHDR& header) override { return queue_->Prepare(header); }
    MMRESULT Queue(MIDIHDR& header) override { return queue_->Queue(header); }
    MMRESULT Unprepare(MIDIHDR& header) override { return queue_->Unprepare(header); }
    bool HasPending() const override { return queue_->HasPending(); }
    const service::CallbackTarget& Target() const override { return target_; }

private:
    // Opens the port again on the device listed under the device's name; wireMutex_ held.
    [[nodiscard]] MMRESULT Reopen();

    std::unique_ptr<ErrorSink> sink_; // outlives the port, which reports into it
    std::unique_ptr<RtMidiOut> port_;
    std::unique_ptr<AlsaPortWatch> portWatch_;
    Find find_;
    service::CallbackTarget target_;
    std::mutex wireMutex_; // RtMidi's sends are not safe from two threads at once
    // Last: its thread sends through the members above. Stopped first when the device closes.
    std::optional<service::LongMessageQueue> queue_;
};

} // namespace zelton::midi::rtmidi
