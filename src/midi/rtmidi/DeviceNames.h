#pragma once
// How the system backend turns the port names that RtMidi reports into device names: stable
// across re-plugging, free of this program's own ports, and unique within one list.

#include <cstddef>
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
};

struct ListedPort {
    std::string name;      // the device name shown to the user
    std::size_t index = 0; // position of the port in the raw list
};

// Raw ports in order become devices: ports whose name starts with ownClientPrefix (this
// program's own clients) are left out, ALSA addresses are stripped, and a name that repeats gets
// " (2)", " (3)", ... so that two identical interfaces can both be chosen.
[[nodiscard]] std::vector<ListedPort> ListPorts(const std::vector<RawPort>& raw,
                                                const std::string& ownClientPrefix);

} // namespace zelton::midi
