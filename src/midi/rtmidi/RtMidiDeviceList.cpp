#include "midi/rtmidi/RtMidiDeviceList.h"

#include "midi/jack/JackClient.h"
#include "midi/rtmidi/DeviceNames.h"

#include <algorithm>
#include <jack/jack.h>
#include <jack/types.h>

namespace zelton::midi::rtmidi {

RtMidi::Api ApiOf(Backend backend) {
    return backend == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Lists the ALSA sequencer's ports; its own ErrorSink so warnings do not escape.
struct DeviceLister::AlsaLister {
    ErrorSink sink;
    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<RtMidiIn> in;
};

DeviceLister::DeviceLister(std::string clientName, bool useAlsa, jack::JackClient* jack)
    : clientName_(std::move(clientName)), jack_(jack) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto has = [&](RtMidi::Api api) {
        return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
    };
    if (useAlsa && has(RtMidi::LINUX_ALSA)) {
        // Without an ALSA sequencer RtMidi throws; the backend is then simply absent.
        auto alsa = std::make_unique<AlsaLister>();
        const MMRESULT out = Guarded([&] {
            alsa->out = MakeOutPort(RtMidi::LINUX_ALSA, clientName_ + " list", alsa->sink);
        });
        const MMRESULT in = Guarded(
            [&] { alsa->in = MakeInPort(RtMidi::LINUX_ALSA, clientName_ + " list", alsa->sink); });
        if (out == MMSYSERR_NOERROR || in == MMSYSERR_NOERROR) {
            alsa_ = std::move(alsa);
        }
    }
}

DeviceLister::~DeviceLister() = default;

std::vector<ListedDevice> DeviceLister::List(bool outputs) {
    std::vector<RawPort> raw;
    std::vector<Backend> backends;
    if (alsa_) {
        RtMidi* lister = outputs ? static_cast<RtMidi*>(alsa_->out.get())
                                 : static_cast<RtMidi*>(alsa_->in.get());
        if (lister != nullptr) {
            Guarded([&] {
                const unsigned int count = lister->getPortCount();
                for (unsigned int i = 0; i < count; ++i) {
                    raw.push_back({lister->getPortName(i), true});
                    backends.push_back(Backend::Alsa);
                }
            });
        }
    }
    if (jack_ != nullptr) {
        // Without a JACK server the listing simply finds no JACK ports.
        for (std::string& name : jack_->MidiPorts(outputs ? JackPortIsInput : JackPortIsOutput)) {
            raw.push_back({std::move(name), false});
            backends.push_back(Backend::Jack);
        }
    }
    std::vector<ListedDevice> devices;
    for (const ListedPort& port : ListPorts(raw, clientName_ + " ")) {
        devices.push_back({backends[port.index], port.name, raw[port.index].name});
    }
    return devices;
}

} // namespace zelton::midi::rtmidi
