/*
 * Builds each device list from two sources. For ALSA, an RtMidi output client and an RtMidi input
 * client are used only to list ports, and each port is then checked against a separate sequencer
 * client. For JACK, the ports come from the shared client. The raw ports, ALSA first, go to the
 * namer together with clientName followed by a space, the prefix of the program's own clients; the
 * backends vector records each raw port's backend at the same index. List and Find both list
 * afresh under one mutex, so the namer sees one listing at a time.
 */
#include "midi/rtmidi/RtMidiDeviceList.h"

#include "midi/jack/JackClient.h"
#include "midi/rtmidi/AlsaSequencer.h"
#include "midi/rtmidi/DeviceNames.h"

#include <algorithm>
#include <jack/jack.h>
#include <jack/types.h>

namespace zelton::midi::rtmidi {

RtMidi::Api ApiOf(Backend backend) {
    return backend == Backend::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Lists the ALSA sequencer's ports; its own ErrorSink so warnings do not escape. The sequencer
// client tells what RtMidi does not: what tells apart ports of one name.
struct DeviceLister::AlsaLister {
    ErrorSink sink;
    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<AlsaSequencer> sequencer;
};

DeviceLister::DeviceLister(std::string clientName, bool useAlsa, jack::JackClient* jack)
    : clientName_(std::move(clientName)), jack_(jack) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto has = [&](RtMidi::Api api) {
        return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
    };
    // ALSA is tried only when asked for and when RtMidi was built with it; if neither client can
    // be made, alsa_ stays null and no ALSA port is ever listed.
    if (useAlsa && has(RtMidi::LINUX_ALSA)) {
        // Without an ALSA sequencer RtMidi throws; the backend is then simply absent.
        auto alsa = std::make_unique<AlsaLister>();
        const MMRESULT out = Guarded([&] {
            alsa->out = MakeOutPort(RtMidi::LINUX_ALSA, clientName_ + " list", alsa->sink);
        });
        const MMRESULT in = Guarded(
            [&] { alsa->in = MakeInPort(RtMidi::LINUX_ALSA, clientName_ + " list", alsa->sink); });
        // One client is enough, because ListLocked checks the pointer for the direction asked. The
        // sequencer may still fail to open, and Identify then accepts ALSA ports by name alone.
        if (out == MMSYSERR_NOERROR || in == MMSYSERR_NOERROR) {
            alsa->sequencer = AlsaSequencer::Open(clientName_ + " list");
            alsa_ = std::move(alsa);
        }
    }
}

DeviceLister::~DeviceLister() = default;

// A name with no parseable ALSA address passes unchanged. Otherwise the port now at that address
// must bear the listed name with its address removed, or the port is skipped.
bool DeviceLister::Identify(RawPort& port) const {
    const auto address = ParseAlsaAddress(port.name);
    if (!address || !alsa_->sequencer) {
        return true; // known by its name alone
    }
    const auto info = alsa_->sequencer->PortAt(*address);
    if (!info || info->name != StripAlsaAddress(port.name)) {
        return false;
    }
    port.identity = info->identity;
    port.stable = info->stable;
    // The instance is the raw name, a space, then the identity, which tells apart two ports listed
    // under one name.
    port.instance = port.name + " " + info->identity;
    return true;
}

std::vector<ListedDevice> DeviceLister::List(bool outputs) {
    std::lock_guard lock(mutex_);
    return ListLocked(outputs);
}

// Find goes through a fresh listing, so the namer applies its usual rules here too; the first
// device with exactly this name is moved out.
std::optional<ListedDevice> DeviceLister::Find(bool outputs, const std::string& name) {
    std::lock_guard lock(mutex_);
    for (ListedDevice& device : ListLocked(outputs)) {
        if (device.name == name) {
            return std::move(device);
        }
    }
    return std::nullopt;
}

// The caller holds mutex_. Each ListedPort::index from the namer points into raw and backends
// alike, so both must grow in step.
std::vector<ListedDevice> DeviceLister::ListLocked(bool outputs) {
    std::vector<RawPort> raw;
    std::vector<Backend> backends;
    if (alsa_) {
        RtMidi* lister = outputs ? static_cast<RtMidi*>(alsa_->out.get())
                                 : static_cast<RtMidi*>(alsa_->in.get());
        if (lister != nullptr) {
            // An exception partway through ends the ALSA part but keeps the ports already pushed;
            // the JACK part runs regardless.
            Guarded([&] {
                const unsigned int count = lister->getPortCount();
                for (unsigned int i = 0; i < count; ++i) {
                    RawPort port;
                    port.name = lister->getPortName(i);
                    port.alsa = true;
                    if (!Identify(port)) {
                        continue; // it changes as we look: the next listing sees it settled
                    }
                    raw.push_back(std::move(port));
                    backends.push_back(Backend::Alsa);
                }
            });
        }
    }
    if (jack_ != nullptr) {
        // Without a JACK server the listing simply finds no JACK ports.
        for (std::string& name : jack_->MidiPorts(outputs ? JackPortIsInput : JackPortIsOutput)) {
            RawPort port;
            port.name = std::move(name);
            raw.push_back(std::move(port));
            backends.push_back(Backend::Jack);
        }
    }
    std::vector<ListedDevice> devices;
    for (const ListedPort& port : namer_.List(raw, clientName_ + " ")) {
        devices.push_back({backends[port.index], port.name, raw[port.index].name});
    }
    return devices;
}

} // namespace zelton::midi::rtmidi
