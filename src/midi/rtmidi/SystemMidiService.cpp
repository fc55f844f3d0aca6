/*
 * Builds the machine's MIDI service as an RtMidiService with default options.
 */
#include "midi/rtmidi/SystemMidiService.h"

#include "midi/rtmidi/RtMidiService.h"

namespace zelton::midi {

std::unique_ptr<MidiService> CreateSystemMidiService() {
    return std::make_unique<RtMidiService>();
}

} // namespace zelton::midi
