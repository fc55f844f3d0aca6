#pragma once
// Which MIDI devices the service offers, as the device lists need it.

namespace zelton::midi {
class MidiService;
}

namespace zelton::editor {

[[nodiscard]] int InputDeviceCount(midi::MidiService& service);
[[nodiscard]] int OutputDeviceCount(midi::MidiService& service);

} // namespace zelton::editor
