#include "midi/rtmidi/AlsaPortWatch.h"

#include "midi/rtmidi/DeviceNames.h"

#include <alsa/asoundlib.h>

namespace zelton::midi {

std::unique_ptr<AlsaPortWatch> AlsaPortWatch::Open(const std::string& rawName,
                                                   const std::string& clientName) {
    const auto address = ParseAlsaAddress(rawName);
    if (!address) {
        return nullptr;
    }
    auto watch = std::unique_ptr<AlsaPortWatch>(new AlsaPortWatch);
    if (snd_seq_open(&watch->seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
        watch->seq_ = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(watch->seq_, clientName.c_str());
    watch->client_ = address->client;
    watch->port_ = address->port;
    watch->name_ = StripAlsaAddress(rawName);
    return watch;
}

AlsaPortWatch::~AlsaPortWatch() {
    if (seq_ != nullptr) {
        snd_seq_close(seq_);
    }
}

MMRESULT AlsaPortWatch::Check() const {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_t* port = nullptr;
    snd_seq_port_info_alloca(&port);
    if (snd_seq_get_any_client_info(seq_, client_, client) < 0 ||
        snd_seq_get_any_port_info(seq_, client_, port_, port) < 0) {
        return MIDIERR_NODEVICE;
    }
    const std::string name =
        std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
    return name == name_ ? MMSYSERR_NOERROR : MIDIERR_NODEVICE;
}

} // namespace zelton::midi
