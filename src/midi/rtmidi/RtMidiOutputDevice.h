#pragma once
// An open output device of the system service over the ALSA sequencer: an RtMidi port, the
// long-message queue whose thread sends through it, and the watch that sees the receiving port go.

#include "midi/MidiService.h"
#include "midi/rtmidi/AlsaPortWatch.h"
#include "midi/rtmidi/RtMidiErrors.h"
#include "midi/service/LongMessageQueue.h"
#include "midi/service/OpenRules.h"
#include "midi/service/OutputEndpoint.h"

#include <memory>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <span>

namespace zelton::midi::rtmidi {

class OutputDevice final : public service::OutputEndpoint {
public:
    // With a port watch, a send after the receiving port went away fails.
    OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                 std::unique_ptr<AlsaPortWatch> portWatch, service::CallbackTarget target);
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
    std::unique_ptr<ErrorSink> sink_; // outlives the port, which reports into it
    std::unique_ptr<RtMidiOut> port_;
    std::unique_ptr<AlsaPortWatch> portWatch_;
    service::CallbackTarget target_;
    std::mutex wireMutex_; // RtMidi's sends are not safe from two threads at once
    // Last: its thread sends through the members above. Stopped first when the device closes.
    std::optional<service::LongMessageQueue> queue_;
};

} // namespace zelton::midi::rtmidi
