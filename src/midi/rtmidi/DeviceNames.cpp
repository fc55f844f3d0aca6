#include "midi/rtmidi/DeviceNames.h"

#include <cctype>
#include <set>

namespace zelton::midi {

namespace {

struct AddressPosition {
    std::size_t space = 0; // the blank before the client number
    std::size_t colon = 0; // between client and port number
};

// Finds " <digits>:<digits>" at the very end of the name.
std::optional<AddressPosition> FindAlsaAddress(const std::string& name) {
    const auto digitsBefore = [&](std::size_t position) {
        std::size_t start = position;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])) != 0) {
            --start;
        }
        return start;
    };
    const std::size_t portStart = digitsBefore(name.size());
    if (portStart == name.size() || portStart == 0 || name[portStart - 1] != ':') {
        return std::nullopt;
    }
    const std::size_t clientStart = digitsBefore(portStart - 1);
    if (clientStart == portStart - 1 || clientStart == 0 || name[clientStart - 1] != ' ') {
        return std::nullopt;
    }
    return AddressPosition{clientStart - 1, portStart - 1};
}

} // namespace

std::string StripAlsaAddress(const std::string& name) {
    const auto address = FindAlsaAddress(name);
    return address ? name.substr(0, address->space) : name;
}

std::optional<AlsaAddress> ParseAlsaAddress(const std::string& name) {
    const auto address = FindAlsaAddress(name);
    if (!address) {
        return std::nullopt;
    }
    // ALSA numbers clients below 192 and ports below 256 (more digits would not fit an int).
    const std::string client = name.substr(address->space + 1, address->colon - address->space - 1);
    const std::string port = name.substr(address->colon + 1);
    if (client.size() > 5 || port.size() > 5) {
        return std::nullopt;
    }
    return AlsaAddress{std::stoi(client), std::stoi(port)};
}

std::vector<ListedPort> ListPorts(const std::vector<RawPort>& raw,
                                  const std::string& ownClientPrefix) {
    std::vector<ListedPort> ports;
    std::set<std::string> taken;
    for (std::size_t index = 0; index < raw.size(); ++index) {
        const RawPort& port = raw[index];
        if (port.name.empty() ||
            (!ownClientPrefix.empty() && port.name.rfind(ownClientPrefix, 0) == 0)) {
            continue;
        }
        const std::string base = port.alsa ? StripAlsaAddress(port.name) : port.name;
        std::string name = base;
        for (int occurrence = 2; taken.count(name) != 0; ++occurrence) {
            name = base + " (" + std::to_string(occurrence) + ")";
        }
        taken.insert(name);
        ports.push_back(ListedPort{std::move(name), index});
    }
    return ports;
}

} // namespace zelton::midi
