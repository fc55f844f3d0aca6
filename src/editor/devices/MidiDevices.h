#pragma once
// Which MIDI devices the service offers, as the device lists need it.

#include <optional>
#include <string>
#include <vector>

namespace zelton::midi {
class MidiService;
}

namespace zelton::editor {

[[nodiscard]] int InputDeviceCount(midi::MidiService& service);
[[nodiscard]] int OutputDeviceCount(midi::MidiService& service);

struct ListedDeviceNames {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// The names of the devices now present, asked of the service itself (the ports may be open).
// Nothing when a query fails.
[[nodiscard]] std::optional<ListedDeviceNames> ListDeviceNames(midi::MidiService& service);

} // namespace zelton::editor
