#pragma once

#include "midi/MidiService.h"

#include <memory>

namespace zelton::midi {

// The service a program uses on this machine (ALSA sequencer and/or JACK through RtMidi). Never
// fails for want of a MIDI system: it then has no devices.
[[nodiscard]] std::unique_ptr<MidiService> CreateSystemMidiService();

} // namespace zelton::midi
