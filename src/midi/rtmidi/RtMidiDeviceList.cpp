#include "midi/rtmidi/RtMidiDeviceList.h"

#include "midi/rtmidi/DeviceNames.h"
#include "midi/rtmidi/JackDeliveryWatch.h"

#include <algorithm>
#include <jack/jack.h>

namespace zelton::midi::rtmidi {

namespace {

// Lists the JACK MIDI ports with a client of its own that never joins the process graph (an
// activated client would be woken every cycle for nothing). It connects for each listing, so a
// server started or restarted meanwhile is found. The ports on which another program's output
// devices confirm their messages are no devices.
std::vector<std::string> ListJackPorts(const std::string& clientName, unsigned long flags) {
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        return names; // no server: no JACK devices
    }
    const std::string watchSuffix = std::string(" watch:") + JackDeliveryWatch::kPortName;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (const char** port = ports; *port != nullptr; ++port) {
            const std::string name = *port;
            if (!name.ends_with(watchSuffix)) {
                names.push_back(name);
            }
        }
        jack_free(ports);
    }
    jack_client_close(client);
    return names;
}

} // namespace

RtMidi::Api ApiOf(Backend backend) {
    return backend == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Lists the ALSA sequencer's ports; its own ErrorSink so warnings do not escape.
struct DeviceLister::AlsaLister {
    ErrorSink sink;
    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<RtMidiIn> in;
};

DeviceLister::DeviceLister(std::string clientName, bool useAlsa, bool useJack)
    : clientName_(std::move(clientName)) {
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
    // Without a JACK server each listing simply finds no JACK ports.
    useJack_ = useJack && has(RtMidi::UNIX_JACK);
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
    if (useJack_) {
        for (std::string& name :
             ListJackPorts(clientName_ + " list", outputs ? JackPortIsInput : JackPortIsOutput)) {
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
