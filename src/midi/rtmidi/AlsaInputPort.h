#pragma once
// The receiving side of an input device from an ALSA sequencer port: a sequencer client of our
// own with one port, subscribed from the device's port, and a thread that reads its events and
// hands each on as the bytes it stands for (a System Exclusive event as the chunk it carries).
//
// RtMidi's ALSA input is not used for this: it joins the chunks of a System Exclusive message in
// memory of its own until the message's F7, without limit, so a device that sends an endless
// message would make it grow without end. Here each chunk goes on at once.
//
// When the device goes away and comes back (the kernel then drops our subscription) the port
// subscribes again to the device that `find` gives, if any: the same device by its listed name.

#include "midi/MidiService.h"
#include "midi/rtmidi/DeviceNames.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

struct _snd_seq;
struct snd_midi_event;

namespace zelton::midi {

class AlsaInputPort {
public:
    using Deliver = std::function<void(std::span<const std::uint8_t> event)>;
    // Input was lost before it reached us (`overrun`: the sequencer's buffer for us ran over), or
    // the device went away and came back: what was under way is cut.
    using Interrupted = std::function<void(bool overrun)>;
    // The raw name ("Client:Port 24:0") the device is listed under now, if it is listed.
    using Find = std::function<std::optional<std::string>()>;

    // How often a port whose subscription went looks for its device again.
    static constexpr int kResubscribeMilliseconds = 500;

    // Subscribes from the port listed under rawName; null with the code in `result` otherwise.
    [[nodiscard]] static std::unique_ptr<AlsaInputPort>
    Open(const std::string& rawName, const std::string& clientName, Deliver deliver,
         Interrupted interrupted, Find find, MMRESULT& result);
    // Stops the reading thread first: nothing is delivered once this has begun.
    ~AlsaInputPort();
    AlsaInputPort(const AlsaInputPort&) = delete;
    AlsaInputPort& operator=(const AlsaInputPort&) = delete;

private:
    AlsaInputPort() = default;
    [[nodiscard]] bool Subscribe(const std::string& rawName);
    void Run();
    // Reads every event waiting.
    void ReadEvents();
    void CheckSubscription();

    _snd_seq* seq_ = nullptr;
    snd_midi_event* decoder_ = nullptr;
    AlsaAddress own_;
    std::optional<AlsaAddress> source_;
    Deliver deliver_;
    Interrupted interrupted_;
    Find find_;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace zelton::midi
