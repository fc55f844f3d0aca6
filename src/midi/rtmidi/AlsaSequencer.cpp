/*
 * Wraps one output-only, non-blocking sequencer client opened under a given name, used only to ask
 * the kernel about clients, ports and subscriptions. The static forms of PortAt and Subscribed
 * take any open client handle, so a client opened elsewhere can ask the same questions. PortAt
 * builds a port's listed name and an identity from its client's card or process, FirstPortOf walks
 * clients in order to find one by exact name, and Subscribed asks for one sender-to-destination
 * subscription.
 */
#include "midi/rtmidi/AlsaSequencer.h"

#include <alsa/asoundlib.h>
#include <cstdlib>

namespace zelton::midi {

namespace {

// The card's long name, or empty when it cannot be read.
std::string CardLongName(int card) {
    char* name = nullptr;
    // The returned string is ours to release, which the free below does after copying it.
    if (snd_card_get_longname(card, &name) < 0 || name == nullptr) {
        return {};
    }
    std::string longName = name;
    std::free(name);
    return longName;
}

} // namespace

std::unique_ptr<AlsaSequencer> AlsaSequencer::Open(const std::string& clientName) {
    auto sequencer = std::unique_ptr<AlsaSequencer>(new AlsaSequencer);
    if (snd_seq_open(&sequencer->seq_, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
        // Reset so that the destructor never closes a handle that was not opened.
        sequencer->seq_ = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(sequencer->seq_, clientName.c_str());
    return sequencer;
}

AlsaSequencer::~AlsaSequencer() {
    if (seq_ != nullptr) {
        snd_seq_close(seq_);
    }
}

std::optional<AlsaPortInfo> AlsaSequencer::PortAt(snd_seq_t* seq, AlsaAddress address) {
    snd_seq_client_info_t* client = nullptr;
    // The alloca forms allocate on this function's stack, so the info objects last only until it
    // returns.
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_t* port = nullptr;
    snd_seq_port_info_alloca(&port);
    if (snd_seq_get_any_client_info(seq, address.client, client) < 0 ||
        snd_seq_get_any_port_info(seq, address.client, address.port, port) < 0) {
        return std::nullopt;
    }
    AlsaPortInfo info;
    info.name =
        std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
    const int card = snd_seq_client_info_get_card(client);
    // A negative card number marks a client with no card; it, like an unreadable long name, falls
    // through to the address-and-process form.
    const std::string cardName = card >= 0 ? CardLongName(card) : std::string();
    if (!cardName.empty()) {
        info.identity = cardName + " port " + std::to_string(address.port);
        info.stable = true;
    } else {
        // Example: a program's port at 24:0 whose process id is 1234 gets "24:0 process 1234".
        info.identity = std::to_string(address.client) + ":" + std::to_string(address.port) +
                        " process " + std::to_string(snd_seq_client_info_get_pid(client));
    }
    return info;
}

std::optional<AlsaAddress> AlsaSequencer::FirstPortOf(const std::string& clientName) const {
    snd_seq_client_info_t* client = nullptr;
    snd_seq_client_info_alloca(&client);
    // Starting at -1 makes the first query return the lowest-numbered client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        if (clientName != snd_seq_client_info_get_name(client)) {
            continue;
        }
        snd_seq_port_info_t* port = nullptr;
        snd_seq_port_info_alloca(&port);
        snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
        // A port of -1 makes the query yield the client's lowest port; a matching client with no
        // ports lets the loop go on to later clients.
        snd_seq_port_info_set_port(port, -1);
        if (snd_seq_query_next_port(seq_, port) >= 0) {
            return AlsaAddress{snd_seq_port_info_get_client(port),
                               snd_seq_port_info_get_port(port)};
        }
    }
    return std::nullopt;
}

bool AlsaSequencer::Subscribed(snd_seq_t* seq, AlsaAddress sender, AlsaAddress dest) {
    snd_seq_port_subscribe_t* subscription = nullptr;
    snd_seq_port_subscribe_alloca(&subscription);
    // Each number narrows to one byte; ParseAlsaAddress rejects anything above 255.
    snd_seq_addr_t from{static_cast<unsigned char>(sender.client),
                        static_cast<unsigned char>(sender.port)};
    snd_seq_addr_t to{static_cast<unsigned char>(dest.client),
                      static_cast<unsigned char>(dest.port)};
    snd_seq_port_subscribe_set_sender(subscription, &from);
    snd_seq_port_subscribe_set_dest(subscription, &to);
    // Only zero counts as subscribed: any error, including no such subscription, reads as false.
    return snd_seq_get_port_subscription(seq, subscription) == 0;
}

} // namespace zelton::midi
