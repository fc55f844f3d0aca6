/*
 * Parses the " client:port" tail that ALSA puts on port names, and turns raw port lists into
 * unique device names. DeviceNamer::List drops nameless ports and our own, groups the rest by
 * stripped name, and within each group gives back numbers remembered in twins_ by identity before
 * handing fresh ones to newcomers; a last pass adds a further suffix to any name still taken.
 * twins_ lives across calls, so a number once given stays with its identity.
 */
#include "midi/rtmidi/DeviceNames.h"

#include <algorithm>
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
    // Walks left over digits and returns where the run starts, which equals position when there
    // are none.
    const auto digitsBefore = [&](std::size_t position) {
        std::size_t start = position;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])) != 0) {
            --start;
        }
        return start;
    };
    const std::size_t portStart = digitsBefore(name.size());
    // Example: in "Midi Through Port-0 14:0" portStart is the index of the final 0, preceded by
    // ':'; a name with no trailing digits, only digits, or no colon fails.
    if (portStart == name.size() || portStart == 0 || name[portStart - 1] != ':') {
        return std::nullopt;
    }
    const std::size_t clientStart = digitsBefore(portStart - 1);
    if (clientStart == portStart - 1 || clientStart == 0 || name[clientStart - 1] != ' ') {
        return std::nullopt;
    }
    // For that example space indexes the blank before 14 and colon the ':' after it.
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
    // ALSA numbers clients below 192 and ports below 256: an address takes one byte each.
    const std::string client = name.substr(address->space + 1, address->colon - address->space - 1);
    const std::string port = name.substr(address->colon + 1);
    // At most three digits keeps stoi within range; the value is then checked against one byte.
    if (client.size() > 3 || port.size() > 3) {
        return std::nullopt;
    }
    const AlsaAddress parsed{std::stoi(client), std::stoi(port)};
    if (parsed.client > 255 || parsed.port > 255) {
        return std::nullopt;
    }
    return parsed;
}

std::vector<ListedPort> DeviceNamer::List(const std::vector<RawPort>& raw,
                                          const std::string& ownClientPrefix) {
    struct Entry {
        std::size_t index = 0;
        std::string base;
        std::string identity;
        bool stable = true;
        int number = 1;
    };
    std::vector<Entry> entries;
    for (std::size_t index = 0; index < raw.size(); ++index) {
        const RawPort& port = raw[index];
        // An empty prefix filters nothing; otherwise any name starting with it is one of our own
        // clients.
        if (port.name.empty() ||
            (!ownClientPrefix.empty() && port.name.rfind(ownClientPrefix, 0) == 0)) {
            continue;
        }
        Entry entry;
        entry.index = index;
        // Only ALSA names carry an address to strip; a port without identity uses its raw name and
        // counts as stable.
        entry.base = port.alsa ? StripAlsaAddress(port.name) : port.name;
        entry.identity = port.identity.empty() ? port.name : port.identity;
        entry.stable = port.identity.empty() || port.stable;
        entries.push_back(std::move(entry));
    }
    // Pointers into entries stay valid because entries no longer grows; the map orders groups by
    // base name.
    std::map<std::string, std::vector<Entry*>> groups;
    for (Entry& entry : entries) {
        groups[entry.base].push_back(&entry);
    }
    for (auto& [base, group] : groups) {
        Twins& twins = twins_[base];
        // listedTogether never goes back to false, so a twin listed alone later still keeps and
        // regains its numbers.
        if (group.size() > 1) {
            twins.listedTogether = true;
        }
        if (!twins.listedTogether) {
            // Before twins ever met, the lone device holds number 1 and replaces any earlier
            // record.
            twins.numbers = {{group.front()->identity, 1}};
            continue;
        }
        // Two ports of one stable identity tell nothing apart: each is only itself.
        std::map<std::string, int> seen;
        for (const Entry* entry : group) {
            ++seen[entry->identity];
        }
        for (Entry* entry : group) {
            // A shared identity falls back to the port's instance or raw name, which holds only
            // while this port exists, so it is marked unstable.
            if (seen[entry->identity] > 1) {
                entry->identity = raw[entry->index].instance.empty() ? raw[entry->index].name
                                                                     : raw[entry->index].instance;
                entry->stable = false;
            }
        }
        std::set<int> taken;
        std::vector<Entry*> newcomers;
        for (Entry* entry : group) {
            const auto known = twins.numbers.find(entry->identity);
            // Only the first entry of a remembered identity gets its number back; a later one with
            // the same identity becomes a newcomer.
            if (known != twins.numbers.end() && taken.count(known->second) == 0) {
                entry->number = known->second;
                taken.insert(known->second);
            } else {
                newcomers.push_back(entry);
            }
        }
        // Devices that can be told apart come in the order of what tells them apart, the same at
        // every start; the others in the order they are listed.
        std::stable_sort(newcomers.begin(), newcomers.end(), [](const Entry* a, const Entry* b) {
            // Stable entries sort first, by identity; unstable ones compare equal, so the stable
            // sort keeps their listing order.
            if (a->stable != b->stable) {
                return a->stable;
            }
            return a->stable && a->identity < b->identity;
        });
        std::set<int> held; // numbers of devices listed before, here or not
        for (const auto& [identity, number] : twins.numbers) {
            held.insert(number);
        }
        for (Entry* entry : newcomers) {
            int number = 1;
            // Numbers of absent devices are skipped too: with held {1, 2} and none taken, the
            // first newcomer gets 3.
            while (taken.count(number) != 0 || held.count(number) != 0) {
                ++number;
            }
            entry->number = number;
            taken.insert(number);
            // Recorded here, the number counts as held on every later list.
            twins.numbers[entry->identity] = number;
        }
    }

    std::vector<ListedPort> ports;
    std::set<std::string> taken;
    for (const Entry& entry : entries) {
        std::string name =
            entry.number == 1 ? entry.base : entry.base + " (" + std::to_string(entry.number) + ")";
        // A name that another port has as its own: numbered again to stay apart.
        const std::string numbered = name;
        // Example: base "Synth" with number 2 gives "Synth (2)"; if a port really named "Synth
        // (2)" came earlier, this one becomes "Synth (2) (2)".
        for (int occurrence = 2; taken.count(name) != 0; ++occurrence) {
            name = numbered + " (" + std::to_string(occurrence) + ")";
        }
        taken.insert(name);
        // Entries keep raw order, so the result does too, each pointing back by index.
        ports.push_back(ListedPort{std::move(name), entry.index});
    }
    return ports;
}

} // namespace zelton::midi
