/*
 * Asks the MIDI service for its device counts and capability records. ListDeviceNames walks the
 * inputs and then the outputs by id, so each name's place in its list matches the id the service
 * uses for it.
 */
#include "editor/devices/MidiDevices.h"

#include "midi/MidiService.h"

#include <algorithm>

namespace zelton::editor {

int InputDeviceCount(midi::MidiService& service) {
    return static_cast<int>(service.midiInGetNumDevs());
}

int OutputDeviceCount(midi::MidiService& service) {
    return static_cast<int>(service.midiOutGetNumDevs());
}

namespace {

// szPname is a fixed character array: the name ends at the first NUL, or fills the whole array
// when there is none.
template <class Caps> std::string NameIn(const Caps& caps) {
    const auto end = std::find(caps.szPname.begin(), caps.szPname.end(), '\0');
    return std::string(caps.szPname.begin(), end);
}

} // namespace

std::optional<ListedDeviceNames> ListDeviceNames(midi::MidiService& service) {
    ListedDeviceNames listed;
    const std::uint32_t inputs = service.midiInGetNumDevs();
    for (std::uint32_t id = 0; id < inputs; ++id) {
        midi::MIDIINCAPS caps;
        // A single failed query drops the whole listing, so the lists never have a gap that would
        // shift later places.
        if (service.midiInGetDevCaps(id, &caps, sizeof caps) != midi::MMSYSERR_NOERROR) {
            return std::nullopt;
        }
        listed.inputs.push_back(NameIn(caps));
    }
    const std::uint32_t outputs = service.midiOutGetNumDevs();
    for (std::uint32_t id = 0; id < outputs; ++id) {
        midi::MIDIOUTCAPS caps;
        if (service.midiOutGetDevCaps(id, &caps, sizeof caps) != midi::MMSYSERR_NOERROR) {
            return std::nullopt;
        }
        listed.outputs.push_back(NameIn(caps));
    }
    return listed;
}

} // namespace zelton::editor
