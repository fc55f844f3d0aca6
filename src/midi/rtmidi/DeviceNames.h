#pragma once
// How the system backend turns the port names that RtMidi reports into device names: stable
// across re-plugging, free of this program's own ports, and unique within one list.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelton::midi {

// ALSA appends the client:port numbers it gave out ("Midi Through:Midi Through Port-0 14:0");
// they change when a device is plugged in again, so they are not part of the name.
[[nodiscard]] std::string StripAlsaAddress(const std::string& name);

// The client:port numbers at the end of an ALSA port's name, when it carries them.
struct AlsaAddress {
    int client = 0;
    int port = 0;
};
[[nodiscard]] std::optional<AlsaAddress> ParseAlsaAddress(const std::string& name);

struct RawPort {
    std::string name; // as RtMidi reports it
    bool alsa = false;
    // What tells the port apart from others of its name (see AlsaPortInfo), and what tells this
    // very port while it exists (its address and process). Empty: the name itself, a stable
    // identity (a JACK port, whose name no other port has).
    std::string identity;
    bool stable = true;
    std::string instance;
};

struct ListedPort {
    std::string name;      // the device name shown to the user
    std::size_t index = 0; // position of the port in the raw list
};

// Raw ports in order become devices: ports whose name starts with ownClientPrefix (this
// program's own clients) are left out, ALSA addresses are stripped, and names that repeat are
// numbered, " (2)", " (3)", ..., so that two interfaces of the same make can both be chosen.
//
// A number stands for one device for the namer's whole life, so that the choice of a number
// never reaches another device: once devices of one name were listed together, each keeps its
// number while it is listed and gets it back when it comes back, as far as it can be told apart
// from the others (a stable identity: the socket a card is plugged into); one that cannot be
// told apart from a device that went (a program started again) gets a number never given before.
// Until then a device alone of its name is listed under the plain name, whoever it is.
class DeviceNamer {
public:
    [[nodiscard]] std::vector<ListedPort> List(const std::vector<RawPort>& raw,
                                               const std::string& ownClientPrefix);

private:
    struct Twins {
        bool listedTogether = false;
        std::map<std::string, int> numbers; // identity -> number (1: the plain name)
    };

    std::map<std::string, Twins> twins_; // by name without number
};

} // namespace zelton::midi
