#include "midi/rtmidi/DeviceNames.h"

#include <cctype>
#include <set>

namespace zelton::midi {

std::string StripAlsaAddress(const std::string& name) {
    // Looks for " <digits>:<digits>" at the very end.
    std::size_t end = name.size();
    const auto digitsBefore = [&](std::size_t position) {
        std::size_t start = position;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])) != 0) {
            --start;
        }
        return start;
    };
    const std::size_t portStart = digitsBefore(end);
    if (portStart == end || portStart == 0 || name[portStart - 1] != ':') {
        return name;
    }
    const std::size_t clientStart = digitsBefore(portStart - 1);
    if (clientStart == portStart - 1 || clientStart == 0 || name[clientStart - 1] != ' ') {
        return name;
    }
    end = clientStart - 1;
    return name.substr(0, end);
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
