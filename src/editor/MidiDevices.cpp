/*
 * Counts the input and output devices that the MIDI service reports, as int for the device lists.
 */
#include "editor/MidiDevices.h"

#include "midi/MidiService.h"

namespace zelton::editor {

int InputDeviceCount(midi::MidiService& service) {
    return static_cast<int>(service.midiInGetNumDevs());
}

int OutputDeviceCount(midi::MidiService& service) {
    return static_cast<int>(service.midiOutGetNumDevs());
}

} // namespace zelton::editor
