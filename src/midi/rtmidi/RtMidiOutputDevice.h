#pragma once
// An open output device of the system service: an RtMidi port, the long-message queue whose
// thread sends through it, and for a JACK device the watch that confirms each message went out.

#include "midi/MidiService.h"
#include "midi/rtmidi/AlsaPortWatch.h"
#include "midi/rtmidi/JackDeliveryWatch.h"
#include "midi/rtmidi/RtMidiErrors.h"
#include "midi/service/LongMessageQueue.h"
#include "midi/service/OpenRules.h"

#include <memory>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <span>

namespace zelton::midi::rtmidi {

class OutputDevice {
public:
    // With a watch (JACK devices), a message counts as sent once it has passed our port into the
    // graph; a vanished server, or a message that never passed, makes the send fail. With a port
    // watch (ALSA devices), a send after the receiving port went away fails.
    OutputDevice(std::unique_ptr<RtMidiOut> port, std::unique_ptr<ErrorSink> sink,
                 std::unique_ptr<JackDeliveryWatch> watch, std::unique_ptr<AlsaPortWatch> portWatch,
                 service::CallbackTarget target);
    // Sends what is queued, then closes the port.
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Puts the bytes on the wire now, from the calling thread.
    [[nodiscard]] MMRESULT Send(std::span<const std::uint8_t> bytes);
    [[nodiscard]] service::LongMessageQueue& Long() { return *queue_; }
    [[nodiscard]] const service::CallbackTarget& Target() const { return target_; }

private:
    std::unique_ptr<ErrorSink> sink_; // outlives the port, which reports into it
    std::unique_ptr<RtMidiOut> port_;
    std::unique_ptr<JackDeliveryWatch> watch_;
    std::unique_ptr<AlsaPortWatch> portWatch_;
    service::CallbackTarget target_;
    std::mutex wireMutex_; // RtMidi's sends are not safe from two threads at once
    // Last: its thread sends through the members above. Stopped first when the device closes.
    std::optional<service::LongMessageQueue> queue_;
};

} // namespace zelton::midi::rtmidi
