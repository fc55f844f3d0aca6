#pragma once
// Which devices the system service offers: the ALSA sequencer's ports first, then JACK's (through
// the service's one JACK client), each list made afresh when asked, without this program's own
// ports.

#include "midi/rtmidi/DeviceNames.h"
#include "midi/rtmidi/RtMidiErrors.h"

#include <memory>
#include <mutex>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <string>
#include <vector>

namespace zelton::midi::jack {
class JackClient;
}

namespace zelton::midi::rtmidi {

enum class Backend { Alsa, Jack };

[[nodiscard]] RtMidi::Api ApiOf(Backend backend);

struct ListedDevice {
    Backend backend{};
    std::string name;    // shown to the user
    std::string rawName; // as RtMidi or JACK lists it, to find it again at open
};

class DeviceLister {
public:
    // Our own clients are named clientName + " ..." and left out of the lists.
    // Without `jack` there are no JACK devices.
    DeviceLister(std::string clientName, bool useAlsa, jack::JackClient* jack);
    ~DeviceLister();
    DeviceLister(const DeviceLister&) = delete;
    DeviceLister& operator=(const DeviceLister&) = delete;

    // `outputs`: the ports we can send to; otherwise those we can receive from. A device keeps
    // its name from listing to listing (see DeviceNamer). From any thread.
    [[nodiscard]] std::vector<ListedDevice> List(bool outputs);
    // The device listed now under `name`, listing afresh: where a device that went away and came
    // back is to be opened again, if it is there and is surely the one of that name.
    [[nodiscard]] std::optional<ListedDevice> Find(bool outputs, const std::string& name);

private:
    struct AlsaLister;

    std::vector<ListedDevice> ListLocked(bool outputs);
    // Adds what tells an ALSA port apart from others of its name; false when the port at its
    // address is not (or no longer) the one listed.
    [[nodiscard]] bool Identify(RawPort& port) const;

    std::mutex mutex_;
    DeviceNamer namer_;
    std::string clientName_;
    std::unique_ptr<AlsaLister> alsa_; // null without an ALSA sequencer
    jack::JackClient* jack_ = nullptr;
};

} // namespace zelton::midi::rtmidi
